// A private session bus for one test: it activates no service of the machine (a notification
// daemon installed there would otherwise answer for "no server"), only those in `services`.
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "ChildProcess.h"

namespace orn::test {

// Writes a session-bus config into `folder` and starts dbus-daemon on it; the socket and config
// live under that folder.
class PrivateBus {
public:
    explicit PrivateBus(const std::filesystem::path& folder) {
        // The services folder is the bus's only service directory, so a name is activated only
        // when a service file is placed there.
        std::filesystem::create_directories(folder / "services");
        const auto config = folder / "bus.conf";
        socket_ = (folder / "bus").string();
        // The policy lets any client send to, eavesdrop on and own any name, so the programs under
        // test need no per-name rules.
        std::ofstream(config) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                                 " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                                 "<busconfig>\n  <type>session</type>\n"
                                 "  <listen>unix:path=" + socket_ + "</listen>\n"
                                 "  <servicedir>" + (folder / "services").string() + "</servicedir>\n"
                                 "  <policy context=\"default\">\n"
                                 "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                                 "    <allow eavesdrop=\"true\"/>\n    <allow own=\"*\"/>\n"
                                 "  </policy>\n</busconfig>\n";
        // `--nofork` and `--nopidfile` keep dbus-daemon in the foreground as a direct child held
        // by `daemon_`.
        daemon_ = std::make_unique<ChildProcess>(std::vector<std::string>{
            "/usr/bin/dbus-daemon", "--config-file=" + config.string(), "--nofork", "--nopidfile"});
    }
    std::string address() const { return "unix:path=" + socket_; }
    // Readiness here is only that the socket file exists; callers poll it before using
    // `address()`.
    bool ready() const { return std::filesystem::exists(socket_); }

private:
    std::string socket_;
    std::unique_ptr<ChildProcess> daemon_;
};

}  // namespace orn::test
