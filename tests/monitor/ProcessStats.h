// What /proc says of a child process, for the benchmarks: CPU ticks, status fields and each
// thread's context switches.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <chrono>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>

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

// Prints the process's CPU share and each thread's wakeups over `span` of idling.
inline void printIdleFigures(pid_t pid, const std::string& program, std::chrono::seconds span) {
    const long hz = ::sysconf(_SC_CLK_TCK);
    const auto before = switches(pid);
    const long c0 = cpuTicks(pid);
    const auto w0 = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(span);
    const long c1 = cpuTicks(pid);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
    const auto after = switches(pid);
    std::cout << "idle " << program << " over " << wall << " s: CPU " << 100.0 * double(c1 - c0) / double(hz) / wall
              << " % (" << (c1 - c0) << " ticks of 1/" << hz << " s)\n  wakeups per thread in that time:\n";
    for (const auto& [name, n] : after) {
        const auto b = before.find(name);
        std::cout << "    " << name << ": " << (n - (b == before.end() ? 0 : b->second)) << "\n";
    }
}

// Prints resident memory and thread count after `label`.
inline void printResident(pid_t pid, const std::string& label) {
    const std::string status = "/proc/" + std::to_string(pid) + "/status";
    std::cout << label << "VmRSS" << statusField(status, "VmRSS:") << ", RssAnon" << statusField(status, "RssAnon:")
              << ", threads " << statusField(status, "Threads:\t") << "\n";
}

}  // namespace orn::test
