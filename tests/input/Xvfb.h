// An Xvfb server of a test's own, ended with the test process however that ends.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace orn::test {

// An Xvfb of its own on a free display number (-displayfd picks one and reports it).
class Xvfb {
public:
    ~Xvfb() { stop(); }

    // Empty on success, else why there is no server.
    std::string start() {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return "pipe failed";
        int execError[2];  // carries errno when exec fails
        if (::pipe2(execError, O_CLOEXEC) != 0) return "pipe failed";
        const pid_t parent = ::getpid();
        pid_ = ::fork();
        if (pid_ == 0) {
            // The server goes with the test process, however that ends.
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (::getppid() != parent) ::_exit(1);
            if (fds[1] == 3) ::fcntl(3, F_SETFD, 0);
            else ::dup2(fds[1], 3);
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 2);
            const char* argv[] = {"Xvfb", "-displayfd", "3", "-screen", "0", "800x600x24",
                                  "-nolisten", "tcp", "-noreset", nullptr};
            ::execvp("Xvfb", const_cast<char**>(argv));
            const int e = errno;
            [[maybe_unused]] auto n = ::write(execError[1], &e, sizeof e);
            ::_exit(127);
        }
        ::close(fds[1]);
        ::close(execError[1]);
        int e = 0;
        const bool execFailed = pid_ > 0 && ::read(execError[0], &e, sizeof e) == sizeof e;
        ::close(execError[0]);
        if (pid_ < 0 || execFailed) {
            ::close(fds[0]);
            if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
            pid_ = -1;
            return e == ENOENT ? "Xvfb is not installed" : "Xvfb could not be started";
        }
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        char c = 0;
        while (::poll(&p, 1, 15000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(fds[0]);
        if (number.empty()) return "Xvfb did not report its display";
        display_ = ":" + number;
        return {};
    }

    void stop() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
    }

    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

}  // namespace orn::test
