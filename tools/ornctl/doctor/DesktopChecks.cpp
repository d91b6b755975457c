// doctor: the session type, the tray, the notification server and where the pointer settings go.
#include <X11/Xlib.h>

#include <cstdlib>
#include <string>

#include "common/desktop/PointerSettings.h"
#include "tools/ornctl/doctor/DoctorCheck.h"
#include "tools/ornctl/doctor/SessionBus.h"

namespace orn::ornctl {
namespace {

// A missing variable and an empty one both give an empty string, so callers test empty() for both
// cases.
std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

std::vector<DoctorFinding> session() {
    const std::string type = env("XDG_SESSION_TYPE"), wayland = env("WAYLAND_DISPLAY"), x = env("DISPLAY");
    std::string platform = env("QT_QPA_PLATFORM");
    // platform becomes a suffix only when QT_QPA_PLATFORM is non-empty; for example, "xcb" gives
    // "; the programs' QT_QPA_PLATFORM is xcb".
    platform = platform.empty() ? "" : "; the programs' QT_QPA_PLATFORM is " + platform;
    // WAYLAND_DISPLAY wins over DISPLAY. With both set, the session is Wayland with XWayland for
    // X11 programs, and XDG_SESSION_TYPE is then not shown.
    if (!wayland.empty())
        return {Fine("Wayland (WAYLAND_DISPLAY=" + wayland + ")" +
                     (x.empty() ? std::string(", no X server for X11 programs") : ", X11 programs through XWayland (DISPLAY=" + x + ")") +
                     platform)};
    if (!x.empty()) return {Fine("X11 (DISPLAY=" + x + (type.empty() ? "" : ", XDG_SESSION_TYPE=" + type) + ")" + platform)};
    // Neither display variable being set is the only problem this check reports.
    return {Problem("no desktop session: neither WAYLAND_DISPLAY nor DISPLAY is set" +
                        (type.empty() ? std::string() : " (XDG_SESSION_TYPE=" + type + ")"),
                    "run the programs, and this check, inside the desktop session")};
}

// The X11 tray's selection owner (XEmbed), for programs on the X server.
bool xembedTray() {
    // Without DISPLAY, XOpenDisplay(nullptr) has no server to open, so no connection is attempted.
    if (env("DISPLAY").empty()) return false;
    Display* d = XOpenDisplay(nullptr);
    if (!d) return false;
    // The tray selection is per screen and named with the default screen's number, e.g.
    // _NET_SYSTEM_TRAY_S0 for screen 0.
    const std::string selection = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(d));
    // Any owner other than None means some client holds the tray selection. The display is closed
    // before the result is returned.
    const bool owned = XGetSelectionOwner(d, XInternAtom(d, selection.c_str(), False)) != None;
    XCloseDisplay(d);
    return owned;
}

constexpr const char* kWatcher = "org.kde.StatusNotifierWatcher";

std::vector<DoctorFinding> tray() {
    SessionBus bus;
    // IsStatusNotifierHostRegistered is read only when the watcher name has an owner. Otherwise
    // host stays empty and counts as false.
    const bool watcher = bus.hasOwner(kWatcher);
    const std::optional<bool> host =
        watcher ? bus.boolProperty(kWatcher, "/StatusNotifierWatcher", kWatcher, "IsStatusNotifierHostRegistered")
                : std::nullopt;
    if (watcher && host.value_or(false)) return {Fine("a StatusNotifier host shows tray icons (" + std::string(kWatcher) + ")")};
    // XEmbed serves only programs that run on the X server.
    const bool x11Programs = env("WAYLAND_DISPLAY").empty() || env("QT_QPA_PLATFORM").rfind("xcb", 0) == 0;
    if (x11Programs && xembedTray()) return {Fine("an X11 system tray (XEmbed) on DISPLAY=" + env("DISPLAY"))};
    std::string detail = "no tray: OrnMon runs without an icon";
    // The detail gives the reason: the bus error when not connected, otherwise a watcher with no
    // host. With a bus but no watcher, nothing is added.
    if (!bus.connected()) detail += " (" + bus.error() + ")";
    else if (watcher) detail += " (" + std::string(kWatcher) + " runs, but no host is registered)";
    return {Problem(detail,
                    "the monitor says so once and keeps working; open the settings and quit the monitor from the "
                    "application menu (\"Open settings\", \"Quit monitor\") or with \"OrnMon --quit\"; on GNOME the "
                    "AppIndicator extension (gnome-shell-extension-appindicator) adds a tray")};
}

constexpr const char* kNotifications = "org.freedesktop.Notifications";

std::vector<DoctorFinding> notifications() {
    SessionBus bus;
    // A missing bus is reported with the bus's own error text rather than as a missing server.
    if (!bus.connected()) return {Problem(bus.error(), "run inside the desktop session")};
    if (bus.hasOwner(kNotifications)) return {Fine(std::string(kNotifications) + " is running")};
    // A name the bus can start on first use counts as present even though nothing owns it yet.
    if (bus.activatable(kNotifications)) return {Fine(std::string(kNotifications) + " starts on demand")};
    return {Problem("no notification server: the monitor's messages go to stderr only",
                    "the desktop's own server normally runs; elsewhere install one (e.g. notification-daemon)")};
}

std::vector<DoctorFinding> pointerSettings() {
    const DesktopSettingsTarget t = desktopSettingsTarget();
    // An unreachable target gives one problem. A reachable one gives a finding for what it takes,
    // plus a problem when there is a shortfall.
    if (!t.reachable)
        return {Problem(t.name + ": the pointer settings and double-click time go nowhere (" + t.shortfall + ")",
                        "the settings in the mouse itself are not affected; set the pointer in the desktop's own settings")};
    std::vector<DoctorFinding> out{
        Fine(t.name + " takes the " + t.takes + (t.lacks.empty() ? "" : "; not the " + t.lacks))};
    if (!t.shortfall.empty())
        out.push_back(Problem("not taken: " + t.shortfall, "set these in the desktop's own settings"));
    return out;
}

// Orders 30 to 60 put these after the device checks (10, 20). Pointer settings shares order 60
// with the key combinations check.
const RegisterDoctorChecks kDesktopChecks{
    {30, "session", session},
    {40, "tray", tray},
    {50, "notifications", notifications},
    {60, "pointer settings", pointerSettings},
};

}  // namespace
}  // namespace orn::ornctl
