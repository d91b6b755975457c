// The desktop identity of the focused application, as a focus source reports it.
#pragma once

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

#include "common/storage/MonitorSettings.h"

namespace orn {

struct FocusedApplication {
    std::string windowClass;  // WM_CLASS class, or the Wayland app id / desktop file name
    std::string instance;     // WM_CLASS instance (resource name)
    std::string executable;   // file name of the window's process, when known
    bool operator==(const FocusedApplication&) const = default;
};

// The profile of the rule that names the application: a rule naming the class wins over one
// naming the instance, and that over one naming the executable. Nothing when none does.
std::optional<int> MatchAutoProfileRule(const std::vector<AutoProfileRule>& rules, const FocusedApplication& app);

// The executable's file name of a process (/proc/PID/exe, else /proc/PID/comm); empty when gone.
std::string ExecutableOfProcess(pid_t pid);

}  // namespace orn
