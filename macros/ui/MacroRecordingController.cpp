#include "macros/ui/MacroRecordingController.h"

#include <QTimer>
#include <QWidget>

#include <algorithm>

#include "common/input/uiHook.h"
#include "common/ui/QtEventLoop.h"
#include "common/ui/WindowKeyCapture.h"
#include "macros/MacroRecordConversion.h"

namespace orn::ui {

TMacroRecordingController::TMacroRecordingController(QWidget* window)
    : window_(window), loop_(std::make_unique<QtEventLoop>()), hook_(std::make_unique<TuiHook>(*loop_, window)) {
    hook_->OnRecordKeyboardMacroKeyEx = [this](int, int key, int state, int extended, TDateTime, int totalTime,
                                               const std::string&, const std::string&, const TMacroKeyList&) {
        if (key == kStopRecordingKey) {
            if (state == 1 && !stopAsked_) {
                stopAsked_ = true;
                QTimer::singleShot(0, window_, [this] {
                    if (Running() && OnStopKey) OnStopKey();
                });
            }
            return;
        }
        if (OnEntry) OnEntry(state, key, extended, totalTime);
    };
    hook_->OnStopRecordKeyboardMacroKey = [this](const TMacroKeyList& list) {
        if (!OnRecorded) return;
        std::vector<TMACROKEYHOOK> entries = RecordedEntries(list);
        // The stop key ends the recording: it, the wait before it and what came after are no part of it.
        auto stop = std::find_if(entries.begin(), entries.end(), [](const TMACROKEYHOOK& e) {
            return e.nKeyType == 1 && e.nKeyValue == kStopRecordingKey;
        });
        if (stop != entries.begin() && stop != entries.end() && std::prev(stop)->nKeyType == 0) --stop;
        entries.erase(stop, entries.end());
        OnRecorded(entries);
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
    stopAsked_ = false;
    hook_->RecordKeyboardMacroKeyEx();
    capture_ = std::make_unique<TWindowKeyCapture>(window_, *hook_);
}

void TMacroRecordingController::Stop() {
    if (!Running()) return;
    hook_->StopRecordKeyboardMacroKeyEx();
    capture_.reset();
}

}  // namespace orn::ui
