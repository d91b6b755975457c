/*
 * Picks the auto-profile rule that matches a focused application, and finds a process's executable
 * name through /proc.
 */
#include "common/desktop/FocusedApplication.h"

#include <filesystem>
#include <fstream>

namespace orn {

std::optional<int> MatchAutoProfileRule(const std::vector<AutoProfileRule>& rules, const FocusedApplication& app) {
    // Every rule is tried on the class before any rule is tried on the instance, and so on; within
    // one identity the first matching rule in list order wins.
    for (const std::string* identity : {&app.windowClass, &app.instance, &app.executable}) {
        if (identity->empty()) continue;
        for (const AutoProfileRule& r : rules)
            if (SameApplication(r.Application, *identity)) return r.Profile;
    }
    return std::nullopt;
}

std::string ExecutableOfProcess(pid_t pid) {
    if (pid <= 0) return {};
    const std::filesystem::path proc = "/proc/" + std::to_string(pid);
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink(proc / "exe", ec);
    if (!ec && !exe.empty()) {
        std::string name = exe.filename().string();
        // A replaced executable reads "name (deleted)".
        if (name.ends_with(" (deleted)")) name.resize(name.size() - 10);
        return name;
    }
    // When the exe link cannot be read, comm is used instead; a process that is gone leaves it
    // empty.
    std::string comm;
    std::getline(std::ifstream(proc / "comm"), comm);
    return comm;
}

}  // namespace orn
