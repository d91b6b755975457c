// What /proc says of a child process, for the benchmarks: CPU ticks, status fields and each
// thread's context switches.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

namespace orn::test {

// User + system clock ticks of the process.
inline long cpuTicks(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string s((std::istreambuf_iterator<char>(in)), {});
    std::istringstream rest(s.substr(s.rfind(')') + 2));
    std::string f;
    long utime = 0, stime = 0;
    for (int i = 3; i <= 15; ++i) {
        rest >> f;
        if (i == 14) utime = std::stol(f);
        if (i == 15) stime = std::stol(f);
    }
    return utime + stime;
}

// The rest of the line of a status file that starts with `key` ("" when none does).
inline std::string statusField(const std::string& file, const std::string& key) {
    std::ifstream in(file);
    for (std::string l; std::getline(in, l);)
        if (l.rfind(key, 0) == 0) return l.substr(key.size());
    return {};
}

// Thread name/id -> voluntary + involuntary context switches.
inline std::map<std::string, long> switches(pid_t pid) {
    std::map<std::string, long> out;
    const std::string task = "/proc/" + std::to_string(pid) + "/task";
    for (const auto& t : std::filesystem::directory_iterator(task)) {
        const std::string st = (t.path() / "status").string();
        const std::string name = statusField(st, "Name:\t") + "/" + t.path().filename().string();
        out[name] = std::stol(statusField(st, "voluntary_ctxt_switches:\t")) +
                    std::stol(statusField(st, "nonvoluntary_ctxt_switches:\t"));
    }
    return out;
}

}  // namespace orn::test
