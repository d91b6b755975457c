// The recording of the macro manager: its own hook, and, where the hook library cannot capture
// (Wayland), the keys its window receives, which then do not act on the window's controls. What
// the recorded entries mean is the window's business, through the two callbacks.
#pragma once

#include <functional>
#include <memory>

#include "common/input/HookTypes.h"

class QWidget;

namespace orn {
class TuiHook;
class QtEventLoop;
}  // namespace orn

namespace orn::ui {

class TWindowKeyCapture;

class TMacroRecordingController {
public:
    explicit TMacroRecordingController(QWidget* window);
    ~TMacroRecordingController();

    // A key entry while recording (the live preview).
    std::function<void(int state, int virtualKey, int extended, int totalTime)> OnEntry;
    // The recorded list when the recording stops.
    std::function<void(const TMacroKeyList&)> OnRecorded;

    TuiHook& Hook() { return *hook_; }
    bool Running() const { return capture_ != nullptr; }
    void Start();
    // Hands the recorded list to OnRecorded; nothing when not running.
    void Stop();

private:
    QWidget* window_;
    std::unique_ptr<QtEventLoop> loop_;
    std::unique_ptr<TuiHook> hook_;
    std::unique_ptr<TWindowKeyCapture> capture_;
};

}  // namespace orn::ui
