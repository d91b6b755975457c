// Whether a process belongs to this desktop session: this user's, started within the same session
// (its environment names the same session and display). Daemons and other users' or other
// sessions' programs do not.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>

namespace orn {

struct SessionIdentity {
    std::string sessionId;     // XDG_SESSION_ID
    std::string wayland;       // WAYLAND_DISPLAY
    std::string runtimeDir;    // XDG_RUNTIME_DIR (a Wayland socket name is per runtime folder)
    std::string display;       // DISPLAY
    static SessionIdentity FromProcess();  // this process's
};

// A process's environment, NAME -> value; empty when it cannot be read.
std::map<std::string, std::string> ProcessEnvironment(pid_t pid);
bool InSession(const std::map<std::string, std::string>& environment, const SessionIdentity& session);
// This user's process, in this process's session.
bool InThisSession(pid_t pid);

}  // namespace orn
