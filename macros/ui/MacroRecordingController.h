// The recording of the macro manager: its own hook, and, where the hook library cannot capture
// (Wayland), the keys its window receives, which then do not act on the window's controls. What
// the recorded entries mean is the window's business, through the two callbacks.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "common/input/HookTypes.h"

class QWidget;

namespace orn {
class TuiHook;
class QtEventLoop;
}  // namespace orn

namespace orn::ui {

class TWindowKeyCapture;

// The key that ends a recording from the keyboard (Escape); it is never recorded.
inline constexpr int kStopRecordingKey = 0x1B;

class TMacroRecordingController {
public:
    explicit TMacroRecordingController(QWidget* window);
    ~TMacroRecordingController();

    // A key entry while recording (the live preview).
    std::function<void(int state, int virtualKey, int extended, int totalTime)> OnEntry;
    // The recorded entries when the recording stops, without the stop key.
    std::function<void(const std::vector<TMACROKEYHOOK>&)> OnRecorded;
    // The stop key was pressed: called once, after the key's event has run its course.
    std::function<void()> OnStopKey;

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
    bool stopAsked_ = false;
    std::uint32_t stopTime_ = 0;  // the stop key's press, by the hook's clock
};

}  // namespace orn::ui
