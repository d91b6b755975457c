// The shell extension that tells the monitor the focused window on GNOME on Wayland: its name,
// where the package puts it, and whether it is there.
#pragma once

namespace orn {

inline constexpr const char* kGnomeExtensionUuid = "orn-focus-report@ornmouse.org";
inline constexpr const char* kGnomeExtensionFolder = "/usr/share/gnome-shell/extensions/orn-focus-report@ornmouse.org";
inline constexpr const char* kGnomeExtensionEnable = "gnome-extensions enable orn-focus-report@ornmouse.org";

// In the system's or the user's extensions folder.
bool GnomeExtensionInstalled();

}  // namespace orn
