// The shell extension that tells the monitor the focused window on GNOME on Wayland: its name,
// where the package puts it, and whether it is there.
#pragma once

namespace orn {

inline constexpr const char* kGnomeExtensionUuid = "orn-focus-report@ornmouse.org";
inline constexpr const char* kGnomeExtensionFolder = "/usr/share/gnome-shell/extensions/orn-focus-report@ornmouse.org";
inline constexpr const char* kGnomeExtensionEnable = "gnome-extensions enable orn-focus-report@ornmouse.org";

// In the system's or the user's extensions folder.
bool GnomeExtensionInstalled();

// What to tell the user once the shell said whether the extension is enabled.
inline const char* GnomeExtensionStatus(bool enabled) {
    return enabled ? "Focus source: GNOME Shell, through the enabled extension orn-focus-report@ornmouse.org"
                   : "The GNOME Shell extension orn-focus-report@ornmouse.org is installed but not enabled: rules "
                     "act once you run: gnome-extensions enable orn-focus-report@ornmouse.org";
}

}  // namespace orn
