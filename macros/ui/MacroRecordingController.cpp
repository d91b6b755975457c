#include "macros/ui/MacroRecordingController.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>

#include "common/input/uiHook.h"
#include "common/ui/QtEventLoop.h"
#include "common/ui/WindowKeyCapture.h"
#include "macros/MacroRecordConversion.h"

namespace orn::ui {

namespace {

// After the stop key ended a recording, its own key events may still be on their way to the
// window (the hook library may report a key before the window has it): they only stopped the
// recording and never reach the window's controls (Escape would close it). Events of a later
// time pass, and end this.
class StopKeySwallower : public QObject {
public:
    StopKeySwallower(QWidget* window, std::uint32_t pressTime)
        : QObject(window), window_(window), pressTime_(pressTime) {
        qApp->installEventFilter(this);
    }
    ~StopKeySwallower() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type t = event->type();
        if (t != QEvent::KeyPress && t != QEvent::KeyRelease && t != QEvent::ShortcutOverride) return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || widget->window() != window_) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->timestamp() > pressTime_) {
            deleteLater();
            return false;
        }
        if (key->key() != Qt::Key_Escape) return false;
        event->accept();
        return true;
    }

private:
    QPointer<QWidget> window_;
    std::uint64_t pressTime_;
};

}  // namespace

TMacroRecordingController::TMacroRecordingController(QWidget* window)
    : window_(window), loop_(std::make_unique<QtEventLoop>()), hook_(std::make_unique<TuiHook>(*loop_, window)) {
    hook_->OnRecordKeyboardMacroKeyEx = [this](int, int key, int state, int extended, TDateTime time, int totalTime,
                                               const std::string&, const std::string&, const TMacroKeyList&) {
        if (key == kStopRecordingKey) {
            if (state == 1 && !stopAsked_) {
                stopAsked_ = true;
                stopTime_ = static_cast<std::uint32_t>(time);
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
    if (stopAsked_ && window_) new StopKeySwallower(window_, stopTime_);
}

}  // namespace orn::ui
