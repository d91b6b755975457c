// Which desktop takes the pointer settings, chosen from the session's own names: each desktop keeps
// them in its own store, and writing to another's (GNOME's settings under Plasma, Xwayland's
// pointer control under GNOME) changes nothing the user feels.
#pragma once

#include <string>

namespace orn {

enum class PointerTarget {
    Gnome,      // GSettings org.gnome.desktop.peripherals.mouse
    KdePlasma,  // KWin's input devices, kcminputrc, kdeglobals
    Xfce,       // xfconf channels "pointers" and "xsettings"
    XServer,    // the X server's pointer control: another desktop on X11
    Nowhere,    // another desktop on Wayland, or no session
};

// `currentDesktop` is XDG_CURRENT_DESKTOP (a colon-separated list); `sessionType` XDG_SESSION_TYPE,
// which when empty is told by the displays that are set.
PointerTarget ChoosePointerTarget(const std::string& currentDesktop, const std::string& sessionType,
                                  bool waylandDisplay, bool xDisplay);

// The target of this process's session.
PointerTarget SessionPointerTarget();
// "XDG_CURRENT_DESKTOP=sway, Wayland": the session as notes name it.
std::string SessionDescription();

}  // namespace orn
