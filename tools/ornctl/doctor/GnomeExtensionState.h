// Whether the running GNOME Shell has the monitor's focus extension enabled, as the shell says.
#pragma once

#include <string>

#include "tools/ornctl/doctor/SessionBus.h"

namespace orn::ornctl {

enum class GnomeExtensionState { NotInstalled, Disabled, Enabled, ShellNotRunning };

GnomeExtensionState QueryGnomeExtension(SessionBus& bus);
// One line for people, with what to do when it does not act.
std::string GnomeExtensionText(GnomeExtensionState state);

}  // namespace orn::ornctl
