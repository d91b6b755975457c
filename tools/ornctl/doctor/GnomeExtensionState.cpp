/*
 * Turns the GNOME Shell's answer about the monitor's focus extension into one of four states, and
 * each state into a sentence for the doctor's findings. QueryGnomeExtension checks the
 * installation first, then the bus and the shell's name, and only then asks the shell. The bus is
 * therefore not queried when nothing is installed.
 */
#include "tools/ornctl/doctor/GnomeExtensionState.h"

#include "common/desktop/GnomeExtension.h"

namespace orn::ornctl {

GnomeExtensionState QueryGnomeExtension(SessionBus& bus) {
    if (!GnomeExtensionInstalled()) return GnomeExtensionState::NotInstalled;
    if (!bus.connected() || !bus.hasOwner("org.gnome.Shell")) return GnomeExtensionState::ShellNotRunning;
    // The shell's ExtensionState: 1 is ENABLED.
    const auto state = bus.extensionState(kGnomeExtensionUuid);
    // A missing answer, or any state other than 1, is reported as Disabled rather than as an
    // error.
    return state && *state == 1 ? GnomeExtensionState::Enabled : GnomeExtensionState::Disabled;
}

std::string GnomeExtensionText(GnomeExtensionState state) {
    const std::string name = kGnomeExtensionUuid;
    switch (state) {
    case GnomeExtensionState::Enabled: return "the GNOME Shell extension " + name + " is enabled";
    case GnomeExtensionState::Disabled:
        return "the GNOME Shell extension " + name + " is installed but not enabled; enable it with: " +
               kGnomeExtensionEnable;
    case GnomeExtensionState::ShellNotRunning:
        return "the GNOME Shell extension " + name + " is installed; GNOME Shell is not on the session bus to say "
               "whether it is enabled (" + kGnomeExtensionEnable + ")";
    // NotInstalled breaks out of the switch, so the text after it also serves any value outside
    // the enum.
    case GnomeExtensionState::NotInstalled: break;
    }
    return "the GNOME Shell extension " + name + " is not installed (it comes with the package, in " +
           kGnomeExtensionFolder + ")";
}

}  // namespace orn::ornctl
