#include "macros/ui/MacroRecordingController.h"

#include "common/input/uiHook.h"
#include "common/ui/QtEventLoop.h"
#include "common/ui/WindowKeyCapture.h"

namespace orn::ui {

TMacroRecordingController::TMacroRecordingController(QWidget* window)
    : window_(window), loop_(std::make_unique<QtEventLoop>()), hook_(std::make_unique<TuiHook>(*loop_, window)) {
    hook_->OnRecordKeyboardMacroKeyEx = [this](int, int key, int state, int extended, TDateTime, int totalTime,
                                               const std::string&, const std::string&, const TMacroKeyList&) {
        if (OnEntry) OnEntry(state, key, extended, totalTime);
    };
    hook_->OnStopRecordKeyboardMacroKey = [this](const TMacroKeyList& list) {
        if (OnRecorded) OnRecorded(list);
    };
}

TMacroRecordingController::~TMacroRecordingController() {
    // The window may be half gone: the recorded list has nowhere to go.
    OnEntry = nullptr;
    OnRecorded = nullptr;
    Stop();
}

void TMacroRecordingController::Start() {
    if (Running()) return;
    hook_->RecordKeyboardMacroKeyEx();
    capture_ = std::make_unique<TWindowKeyCapture>(window_, *hook_);
}

void TMacroRecordingController::Stop() {
    if (!Running()) return;
    hook_->StopRecordKeyboardMacroKeyEx();
    capture_.reset();
}

}  // namespace orn::ui
