/*
 * Writes Xfce pointer settings by running xfconf-query, found on PATH, as a child process. The
 * sink lists the devices of the "pointers" channel once, at construction. Speed and acceleration
 * are kept in the object, and each change rewrites every device's Acceleration and Threshold from
 * xPointerControl's multiplier and threshold. Double-click time goes straight to "xsettings".
 * XfceTarget builds a throwaway sink to describe what the store can take.
 */
#include "common/desktop/XfceSink.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>

extern char** environ;

namespace orn {

namespace {

std::string findXfconfQuery() {
    const char* path = std::getenv("PATH");
    // An unset PATH falls back to /usr/bin:/bin. An empty entry means the current directory, as a
    // shell treats it.
    std::istringstream dirs(path ? path : "/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        const std::filesystem::path p = std::filesystem::path(dir.empty() ? "." : dir) / "xfconf-query";
        if (::access(p.c_str(), X_OK) == 0) return p.string();
    }
    return {};
}

// Runs the tool with these arguments (no shell); its output, or nothing when it failed.
std::optional<std::string> run(const std::string& tool, const std::vector<std::string>& args) {
    int fds[2];
    // O_CLOEXEC keeps both pipe ends out of the child except the dup2'd copy on stdout. The read
    // end therefore sees end-of-file once the child's stdout closes.
    if (::pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    std::vector<char*> argv{const_cast<char*>(tool.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    std::string out;
    char buf[4096];
    // Reads until end-of-file and retries interrupted reads. When the spawn failed nothing is
    // read, but the pipe is still closed before returning.
    for (ssize_t n; rc == 0 && (n = ::read(fds[0], buf, sizeof buf)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    if (rc != 0) return std::nullopt;
    int status = 0;
    // Reaps the child. A nonzero exit or a signal fails the whole call, even if the child printed
    // something.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return out;
}

std::string number(double v) {
    char text[32];
    // Writes the shortest text that reads back as the same double, e.g. 0.1 as "0.1".
    const auto r = std::to_chars(text, text + sizeof text, v);  // never a decimal comma
    return std::string(text, r.ptr);
}

class XfceSink : public DesktopSettingsSink {
public:
    XfceSink() : tool_(findXfconfQuery()) {
        if (tool_.empty()) return;
        // A failed or empty listing leaves devices_ empty. applyPointer then refuses, and limits
        // explains why.
        if (auto listing = run(tool_, {"-c", "pointers", "-l"})) devices_ = XfcePointerDevices(*listing);
    }
    bool setMouseAcceleration(const AccelerationPreset& p) override {
        preset_ = p;
        return applyPointer();
    }
    bool setMouseSpeed(int speed) override {
        speed_ = speed;
        return applyPointer();
    }
    bool setWheelScrollLines(int) override { return false; }  // Xfce keeps no such setting
    bool setDoubleClickTime(int ms) override {
        return !tool_.empty() &&
               run(tool_, {"-c", "xsettings", "-p", "/Net/DoubleClickTime", "-n", "-t", "int", "-s", std::to_string(ms)});
    }
    std::string desktopName() const override { return "Xfce"; }
    std::string limits() const override {
        if (tool_.empty()) return "Xfce's settings store is not reachable: xfconf-query is not installed";
        if (devices_.empty()) return "Xfce's \"pointers\" channel lists no pointer devices";
        return {};
    }

private:
    // Like the X server, Xfce keeps one multiplier and threshold for speed and acceleration.
    bool applyPointer() {
        if (tool_.empty() || devices_.empty()) return false;
        // preset_ stays empty until an acceleration is set, so speed changes made before that pass
        // a null preset.
        const auto [num, den, threshold] = xPointerControl(speed_, preset_ ? &*preset_ : nullptr);
        // Numerator over denominator as a double, held to 0.1..10, e.g. 3/2 gives 1.5. The
        // threshold is held to 1..30 below.
        const double factor = std::clamp(double(num) / den, 0.1, 10.0);
        bool all = true;
        for (const std::string& d : devices_) {
            // all is placed last so every device is still written after one fails. A failed
            // Acceleration write skips that device's Threshold.
            all = run(tool_, {"-c", "pointers", "-p", "/" + d + "/Acceleration", "-n", "-t", "double", "-s", number(factor)}) &&
                  run(tool_, {"-c", "pointers", "-p", "/" + d + "/Threshold", "-n", "-t", "int", "-s",
                              std::to_string(std::clamp(threshold, 1, 30))}) &&
                  all;
        }
        return all;
    }

    std::string tool_;
    std::vector<std::string> devices_;
    std::optional<AccelerationPreset> preset_;
    int speed_ = 10;
};

}  // namespace

std::vector<std::string> XfcePointerDevices(const std::string& listing) {
    std::vector<std::string> devices;
    std::istringstream in(listing);
    for (std::string line; std::getline(in, line);) {
        if (line.size() < 2 || line[0] != '/') continue;
        // The first path segment is the device, e.g. "Orn_Mouse". Lines with no second slash, such
        // as "/Threshold", are dropped below. Each name is kept once, in first-seen order.
        const std::string name = line.substr(1, line.find('/', 1) - 1);
        // A property directly on the channel is no device.
        if (line.find('/', 1) == std::string::npos || name.empty()) continue;
        if (std::find(devices.begin(), devices.end(), name) == devices.end()) devices.push_back(name);
    }
    return devices;
}

std::unique_ptr<DesktopSettingsSink> MakeXfceSink() { return std::make_unique<XfceSink>(); }

DesktopSettingsTarget XfceTarget(const std::string& sessionNote) {
    // The probe lists devices through xfconf-query, so even describing the target spawns a
    // process.
    XfceSink probe;
    DesktopSettingsTarget t;
    t.name = "Xfce's settings store (xfconf)" + sessionNote;
    t.lacks = "wheel lines (Xfce has no such setting)";
    if (findXfconfQuery().empty()) {
        t.shortfall = probe.limits();
        return t;
    }
    t.reachable = true;
    // With devices listed, everything but wheel lines is taken. Without them only the double-click
    // time is, and limits gives the reason.
    t.takes = probe.limits().empty() ? "pointer speed, acceleration and double-click time" : "double-click time";
    if (!probe.limits().empty()) t.shortfall = "the pointer speed and acceleration: " + probe.limits();
    return t;
}

}  // namespace orn
