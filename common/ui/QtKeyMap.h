// Key events that reach one of the program's own windows, as low-level keyboard records: the
// form the hook component takes. Used where the hook library cannot capture the desktop (a Wayland
// session), so that key capture and recording work from the focused window.
#pragma once

#include <optional>

#include "keytap/KeytapApi.h"

class QKeyEvent;

namespace orn::ui {

// The record of a key press or release (virtual-key code, scan code, extended flag, release
// bit, the event's millisecond time); nullopt for keys without a virtual-key code and for the
// releases Qt synthesises for auto-repeat. The window system's keycode decides where it has one
// (X11 and Wayland report the same XKB keycodes), else the Qt key.
std::optional<TKBDLLHOOKSTRUCT> HookRecordOfKeyEvent(const QKeyEvent& event);

// The virtual-key code and extended flag of a Qt key (Qt::Key plus keypad modifier); 0 when none.
struct TVirtualKey {
    unsigned vk = 0;
    bool extended = false;
};
TVirtualKey VirtualKeyOfQtKey(int qtKey, bool keypad);

}  // namespace orn::ui
