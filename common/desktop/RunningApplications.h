// The applications running on the desktop, offered when a rule is added: the window classes of
// the X11 window manager's client list, else the executables of this user's processes that were
// started within the graphical session.
#pragma once

#include <string>
#include <vector>

namespace orn {

// Sorted, without duplicates (ignoring case). `display` empty: $DISPLAY.
std::vector<std::string> RunningApplications(const std::string& display = {});

}  // namespace orn
