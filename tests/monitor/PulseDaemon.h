// A private PulseAudio daemon for one test: its own runtime folder and socket, started with the
// given modules and stopped at the end. The test process is pointed at it through PULSE_SERVER.
#pragma once

#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace orn::test {

// Owns one pulseaudio child process. Constructing it also sets PULSE_SERVER, HOME and
// XDG_CONFIG_HOME in the calling process, so clients started later from that process use this
// daemon.
class PulseDaemon {
public:
    // `folder` must exist; modules are "module-name args...".
    PulseDaemon(const std::filesystem::path& folder, const std::vector<std::string>& modules)
        : folder_(folder), socket_(folder / "pa.sock") {
        std::filesystem::create_directories(folder / "rt");
        std::filesystem::create_directories(folder / "home");
        // The runtime folder gets owner-only access, as XDG runtime folders require.
        std::filesystem::permissions(folder / "rt", std::filesystem::perms::owner_all);
        // -n skips the default startup script, so only the modules given here load; exit-idle-time
        // -1 keeps the daemon running with no clients.
        std::vector<std::string> args = {"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
                                         "--system=false", "--use-pid-file=no", "--log-target=stderr",
                                         "--log-level=error"};
        // Each module string becomes one -L argument, and the modules load in the order given.
        for (const auto& m : modules) args.push_back("-L" + m);
        // The native protocol module is loaded last, so its socket accepts only once every earlier
        // module has loaded; anonymous auth means clients need no cookie.
        args.push_back("-Lmodule-native-protocol-unix auth-anonymous=1 socket=" + socket_.string());
        pid_ = ::fork();
        // The child points HOME and the XDG and Pulse runtime paths at the private folders, and
        // drops any inherited PULSE_SERVER so the daemon does not reach another server.
        if (pid_ == 0) {
            ::setenv("HOME", (folder / "home").c_str(), 1);
            ::setenv("XDG_RUNTIME_DIR", (folder / "rt").c_str(), 1);
            ::setenv("XDG_CONFIG_HOME", (folder / "home").c_str(), 1);
            ::setenv("PULSE_RUNTIME_PATH", (folder / "rt" / "pulse").c_str(), 1);
            ::unsetenv("PULSE_SERVER");
            // The argv pointers point into `args`, which the child's copy of memory keeps alive
            // until exec; 127 is the exit code when exec fails.
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execvp("pulseaudio", argv.data());
            ::_exit(127);
        }
        // `ready_` is false when the socket did not accept within 20 s or the child exited. The
        // environment is set in either case, so callers must check `ready()`.
        ready_ = waitUntilListening();
        ::setenv("PULSE_SERVER", server().c_str(), 1);
        ::setenv("HOME", (folder / "home").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (folder / "home").c_str(), 1);
    }
    // Sends SIGTERM to the daemon, reaps it, then deletes the socket file.
    ~PulseDaemon() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        std::filesystem::remove(socket_);
    }
    bool ready() const { return ready_; }
    std::string server() const { return "unix:" + socket_.string(); }

    // Runs pactl against this daemon; its standard output.
    std::string pactl(const std::string& args) const {
        // The server is named on the command line and stderr is merged in, so pactl errors end up
        // in the returned text.
        const std::string cmd = "PULSE_SERVER='" + server() + "' pactl " + args + " 2>&1";
        std::string out;
        if (FILE* p = ::popen(cmd.c_str(), "r")) {
            char buf[256];
            while (std::fgets(buf, sizeof buf, p)) out += buf;
            ::pclose(p);
        }
        return out;
    }
    // As the daemon's own tool reports it.
    bool sourceMuted(const std::string& source) const {
        // Looks for "Mute: yes" in pactl's output; error text, such as an unknown source, gives
        // false.
        return pactl("get-source-mute " + source).find("Mute: yes") != std::string::npos;
    }

private:
    // Readiness, not a guess: the socket accepts once every module before it is loaded.
    bool waitUntilListening() const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un addr{};
            addr.sun_family = AF_UNIX;
            // The zero-initialised address keeps the last byte as the terminator, so strncpy
            // copies at most one byte less than the buffer.
            std::strncpy(addr.sun_path, socket_.c_str(), sizeof addr.sun_path - 1);
            const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
            ::close(fd);
            if (ok) return true;
            // A daemon that has already exited, for example because a module failed, ends the wait
            // at once instead of at the 20 s deadline.
            if (::waitpid(pid_, nullptr, WNOHANG) == pid_) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    std::filesystem::path folder_;
    std::filesystem::path socket_;
    // Stays -1 when fork fails, and the destructor signals only a positive pid.
    pid_t pid_ = -1;
    bool ready_ = false;
};

}  // namespace orn::test
