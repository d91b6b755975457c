// Which real processes count as this session's: children started with chosen environments, read
// back through /proc as for any other program.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "common/desktop/SessionProcess.h"

namespace orn {
namespace {

// Starts /bin/sleep 60 with exactly the given environment, since envp is passed explicitly and
// nothing is inherited. It returns the child's pid, or -1 when posix_spawn fails. The strings stay
// alive until return because the vector is taken by value.
pid_t spawnWith(std::vector<std::string> environment) {
    std::vector<char*> envp;
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    // These are writable arrays because posix_spawn takes argv as char* const[], which string
    // literals cannot bind to without a cast.
    char sleepPath[] = "/bin/sleep", seconds[] = "60";
    char* argv[] = {sleepPath, seconds, nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, "/bin/sleep", nullptr, nullptr, argv, envp.data()) != 0) return -1;
    return pid;
}

// The test's own session is 4 on display :1, with Wayland display wayland-0 in runtime folder
// test-a. Each child's environment is judged against these.
TEST(SessionProcess, OnlyThisSessionsProgramsCount) {
    ::setenv("XDG_SESSION_ID", "4", 1);
    ::setenv("WAYLAND_DISPLAY", "wayland-0", 1);
    ::setenv("XDG_RUNTIME_DIR", "/run/user/test-a", 1);
    ::setenv("DISPLAY", ":1", 1);
    const struct {
        std::vector<std::string> env;
        bool expected;
        const char* what;
    } cases[] = {
        {{"XDG_SESSION_ID=4", "DISPLAY=:1"}, true, "X11 program of this session"},
        {{"WAYLAND_DISPLAY=wayland-0", "XDG_RUNTIME_DIR=/run/user/test-a"}, true, "native Wayland program"},
        {{"DISPLAY=:1"}, true, "without a session id, on this display"},
        {{"XDG_SESSION_ID=7", "DISPLAY=:1"}, false, "another session on the same display number"},
        {{"WAYLAND_DISPLAY=wayland-0", "XDG_RUNTIME_DIR=/run/user/test-b"}, false, "another runtime folder"},
        {{"DISPLAY=:2"}, false, "another display"},
        {{"HOME=/tmp", "XDISPLAY=:1"}, false, "a daemon without a display"},
    };
    // Each case gets its own child, which is killed with SIGKILL and reaped before the next case,
    // so no sleep outlives its check.
    for (const auto& c : cases) {
        const pid_t pid = spawnWith(c.env);
        // Stops the test on a failed spawn, since kill(-1, SIGKILL) below would signal every
        // process the user may signal.
        ASSERT_GT(pid, 0);
        // The new program's environment shows once its start is through.
        for (int i = 0; i < 500 && ProcessEnvironment(pid).empty(); ++i) ::usleep(10000);
        EXPECT_EQ(InThisSession(pid), c.expected) << c.what;
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
}

}  // namespace
}  // namespace orn
