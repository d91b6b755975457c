// Key capture from the program's own window: on desktops where the hook library sees nothing
// while that window has focus (a Wayland session), the capture dialogs take the keys from their
// own key events, turned into the records the library would deliver (virtual-key code, scan code,
// extended flag, release bit, time).
#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

#include "common/input/uiHook.h"

class QKeyEvent;
class QWidget;

namespace orn::ui {

// The library's record of a key event of a window: from the X keycode the event carries (xcb
// and Wayland both report one), else from Qt's key code. Nothing for keys neither place knows.
std::optional<TKBDLLHOOKSTRUCT> KeyRecordOfEvent(const QKeyEvent& event);
// The modifier bits held during the event: 1 Alt, 2 Ctrl, 4 Shift, 8 Win.
int HeldModifiersOfEvent(const QKeyEvent& event);

// Routes the key events of `window` (and its children) to `hook` while the window has focus.
// The keys are taken from the window whenever the platform is not X11 or the hook has no
// keyboard hook installed; they never act on the window's controls (Escape, Enter and Tab are
// keys to capture, too), except in number boxes, which keep their own typing.
class TWindowKeyCapture : public QObject {
public:
    TWindowKeyCapture(QWidget* window, TuiHook& hook);
    ~TWindowKeyCapture() override;

    // Whether window key events reach the hook now.
    bool FeedsHook() const;
    // Keys are taken only while `active` says so (by default always); otherwise they act on the
    // window's controls as usual.
    void SetActive(std::function<bool()> active) { active_ = std::move(active); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> window_;
    TuiHook& hook_;
    std::function<bool()> active_;
};

}  // namespace orn::ui
