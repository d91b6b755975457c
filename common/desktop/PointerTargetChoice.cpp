/*
 * Picks where pointer settings are written from the session's environment. A desktop named in
 * XDG_CURRENT_DESKTOP wins, tested in the order GNOME, KDE, XFCE. Otherwise the X server is chosen
 * only for an X11 session with DISPLAY set, and everything else gets Nowhere.
 */
#include "common/desktop/PointerTargetChoice.h"

#include <cstdlib>
#include <sstream>

namespace orn {

namespace {

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// Matches by prefix on each colon-separated entry, so "GNOME-Classic" counts as GNOME. An empty
// list yields no entries and so false.
bool names(const std::string& list, const char* prefix) {
    std::istringstream in(list);
    for (std::string item; std::getline(in, item, ':');)
        if (item.rfind(prefix, 0) == 0) return true;
    return false;
}

}  // namespace

PointerTarget ChoosePointerTarget(const std::string& desktop, const std::string& sessionType, bool wayland,
                                  bool x) {
    // "ubuntu:GNOME", "GNOME-Classic:GNOME", "Budgie:GNOME" all keep GNOME's settings.
    if (names(desktop, "GNOME")) return PointerTarget::Gnome;
    if (names(desktop, "KDE")) return PointerTarget::KdePlasma;
    if (names(desktop, "XFCE")) return PointerTarget::Xfce;
    // A set XDG_SESSION_TYPE decides: "wayland" gives Nowhere even with DISPLAY set. When it is
    // unset, X11 means DISPLAY set without WAYLAND_DISPLAY. Even "x11" needs DISPLAY set to reach
    // XServer.
    const bool onX = sessionType.empty() ? x && !wayland : sessionType == "x11";
    return onX && x ? PointerTarget::XServer : PointerTarget::Nowhere;
}

PointerTarget SessionPointerTarget() {
    return ChoosePointerTarget(env("XDG_CURRENT_DESKTOP"), env("XDG_SESSION_TYPE"), !env("WAYLAND_DISPLAY").empty(),
                               !env("DISPLAY").empty());
}

std::string SessionDescription() {
    const std::string desktop = env("XDG_CURRENT_DESKTOP"), type = env("XDG_SESSION_TYPE");
    std::string s = "XDG_CURRENT_DESKTOP=" + (desktop.empty() ? std::string("(unset)") : desktop);
    if (!type.empty()) s += ", XDG_SESSION_TYPE=" + type;
    else if (!env("WAYLAND_DISPLAY").empty()) s += ", Wayland";
    else if (!env("DISPLAY").empty()) s += ", X11";
    return s;
}

}  // namespace orn
