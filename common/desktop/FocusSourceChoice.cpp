/*
 * Decides which focus source the desktop session allows from four environment variables, and turns
 * that choice into one status sentence. FromProcess reads the variables, ChooseFocusSource settles
 * Wayland or X11 first and then looks at the desktop names, and FocusSourceStatus maps the chosen
 * kind to text. ActiveFocusSourceStatus chains all three for the running process.
 */
#include "common/desktop/FocusSourceChoice.h"

#include <cstdlib>
#include <string_view>

#include "common/desktop/GnomeExtension.h"

namespace orn {

namespace {
// An unset variable reads as an empty string, so every later test is only for emptiness.
std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// XDG_CURRENT_DESKTOP is a colon-separated list; names compare ignoring case.
bool desktopNames(std::string_view list, std::string_view wanted) {
    while (!list.empty()) {
        const auto end = list.find(':');
        const std::string_view item = list.substr(0, end);
        // Case is folded by setting bit 0x20 in both bytes, which maps ASCII capitals to lower
        // case; in "ubuntu:GNOME" the item "ubuntu" fails on its size and "GNOME" then matches.
        if (item.size() == wanted.size()) {
            bool same = true;
            for (std::size_t i = 0; i < item.size(); ++i)
                same = same && (item[i] | 0x20) == (wanted[i] | 0x20);
            if (same) return true;
        }
        // When no colon is left, the last item has been checked, so the list empties and the loop
        // ends.
        list = end == std::string_view::npos ? std::string_view() : list.substr(end + 1);
    }
    return false;
}
}  // namespace

FocusSourceEnvironment FocusSourceEnvironment::FromProcess() {
    return {env("XDG_SESSION_TYPE"), env("XDG_CURRENT_DESKTOP"), env("WAYLAND_DISPLAY"), env("DISPLAY")};
}

FocusSourceKind ChooseFocusSource(const FocusSourceEnvironment& e) {
    // Wayland comes from XDG_SESSION_TYPE; only when that is unset does a set WAYLAND_DISPLAY
    // count, so a session type of "x11" stays X11 even with WAYLAND_DISPLAY set.
    const bool wayland = e.sessionType == "wayland" || (e.sessionType.empty() && !e.waylandDisplay.empty());
    if (wayland) {
        if (desktopNames(e.currentDesktop, "KDE")) return FocusSourceKind::KWin;
        if (desktopNames(e.currentDesktop, "GNOME")) return FocusSourceKind::GnomeWayland;
        // Any other Wayland compositor can only be watched through XWayland, and only when DISPLAY
        // is set.
        return e.display.empty() ? FocusSourceKind::None : FocusSourceKind::XWayland;
    }
    return e.display.empty() ? FocusSourceKind::None : FocusSourceKind::X11;
}

const char* FocusSourceStatus(FocusSourceKind kind) {
    switch (kind) {
    case FocusSourceKind::X11: return "Focus source: X11";
    case FocusSourceKind::XWayland: return "Focus source: X11 (windows of XWayland only)";
    case FocusSourceKind::KWin: return "Focus source: KDE Plasma (KWin script)";
    case FocusSourceKind::GnomeWayland:
        // Only the presence of the extension's files is checked here, not whether the shell has it
        // enabled.
        if (GnomeExtensionInstalled())
            return "Focus source: GNOME Shell, through the extension orn-focus-report@ornmouse.org, once it is "
                   "enabled: gnome-extensions enable orn-focus-report@ornmouse.org";
        return "GNOME on Wayland tells other programs which window is focused only through a shell extension, and "
               "orn-focus-report@ornmouse.org is not installed: automatic profiles cannot work here.";
    case FocusSourceKind::None: break;
    }
    // Reached for None, since that case breaks out of the switch.
    return "No focus source: neither an X11 display nor KWin is there.";
}

const char* ActiveFocusSourceStatus() {
    return FocusSourceStatus(ChooseFocusSource(FocusSourceEnvironment::FromProcess()));
}

}  // namespace orn
