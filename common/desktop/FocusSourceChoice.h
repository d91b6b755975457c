// Which focus source the desktop session allows, decided from the session's environment, and the
// status line that says so. Shared by the monitor (which starts the source), the configuration
// window's section and the command line.
#pragma once

#include <string>

namespace orn {

enum class FocusSourceKind {
    None,          // no X11 display and no known Wayland compositor
    X11,           // an X11 session
    XWayland,      // another Wayland compositor with XWayland: X11 windows only
    KWin,          // KDE Plasma on Wayland: a KWin script reports activations
    GnomeWayland,  // GNOME on Wayland: through the package's shell extension
};

struct FocusSourceEnvironment {
    std::string sessionType;     // XDG_SESSION_TYPE
    std::string currentDesktop;  // XDG_CURRENT_DESKTOP, e.g. "KDE" or "ubuntu:GNOME"
    std::string waylandDisplay;  // WAYLAND_DISPLAY
    std::string display;         // DISPLAY
    static FocusSourceEnvironment FromProcess();
};

FocusSourceKind ChooseFocusSource(const FocusSourceEnvironment& env);
// One English sentence (a source of the translation tables).
const char* FocusSourceStatus(FocusSourceKind kind);
// The status of this process's session.
const char* ActiveFocusSourceStatus();

}  // namespace orn
