// watch: the mouse's events as the running monitor sees them.
#if ORN_HAVE_MESSAGING
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <ostream>

#include "common/storage/DMUnit.h"
#include "common/ui/messaging/LocalEndpoint.h"
#include "common/ui/messaging/MouseEventWatchers.h"
#include "common/ui/messaging/WindowMessages.h"
#include "tools/ornctl/CommandTable.h"
#include "tools/ornctl/JsonOutput.h"

namespace orn::ornctl {
namespace {

// How long the watch request waits for the monitor's answer.
constexpr int kAnswerTimeoutMs = 5000;
// How often the watch looks whether the monitor still runs.
constexpr int kMonitorCheckMs = 1000;

void printEvent(Context& ctx, bool json, const WindowMessage& m) {
    const auto kind = static_cast<MouseEventKind>(m.wParam);
    // lParam is 0-based: a profile change to lParam 0 prints as Profile1.
    const std::int64_t number = m.lParam + 1;  // profiles and buttons count from 1, as shown elsewhere
    if (json) {
        Json j = jsonObject();
        switch (kind) {
            case MouseEventKind::ProfileChanged: j["event"] = "profile"; j["profile"] = number; break;
            case MouseEventKind::ButtonPressed: j["event"] = "button"; j["button"] = number; break;
            case MouseEventKind::MuteToggled: j["event"] = "mute"; j["button"] = number; break;
            // Unknown event kinds print nothing, in either output form.
            default: return;
        }
        printJson(ctx, j);
        return;
    }
    switch (kind) {
        case MouseEventKind::ProfileChanged: ctx.out << "Profile changed on the mouse: Profile" << number << "\n"; break;
        case MouseEventKind::ButtonPressed: ctx.out << "Button " << number << " pressed\n"; break;
        case MouseEventKind::MuteToggled: ctx.out << "Microphone mute toggled by button " << number << "\n"; break;
        default: return;
    }
    // The output is flushed after each text event, so lines appear as they happen even when piped.
    ctx.out.flush();
}

int watch(Context& ctx, std::vector<std::string> args) {
    const bool json = takeJsonOption(args);
    expectArgs("watch [--json]", args, 0, 0);
    const auto monitor = findWindow(kMonitorClass, "");
    if (!monitor) throw ExitError(kExitFailure, "no monitor is running (start OrnMon): watch gets the mouse's events from it");

    // SIGINT and SIGTERM end the watch through the loop, so the monitor is told.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    // The signals are blocked before signalfd is created, so they arrive as readable data on that
    // descriptor instead of ending the process. The loop can then still post the stop message.
    sigprocmask(SIG_BLOCK, &stop, nullptr);
    const int signals = ::signalfd(-1, &stop, SFD_CLOEXEC);
    if (signals < 0) throw ExitError(kExitFailure, "signalfd failed");

    const std::int64_t pid = ::getpid();
    // The endpoint's class name is built from this process id, the same id sent to the monitor.
    // Only kMsgMouseEvent messages are printed.
    LocalEndpoint endpoint({WatcherClassName(pid), "", {}, {}}, [&](const WindowMessage& m) -> std::int64_t {
        if (m.message == kMsgMouseEvent) printEvent(ctx, json, m);
        return 0;
    });
    // Anything but an answer of 1 within kAnswerTimeoutMs fails, including no answer at all. The
    // signal descriptor is closed before the throw.
    if (endpoint.send(*monitor, {kMsgWatchMouseEvents, pid, 1}, kAnswerTimeoutMs).value_or(0) != 1) {
        ::close(signals);
        throw ExitError(kExitFailure, "the monitor did not take the watch (it may be an older version)");
    }
    if (!json) {
        ctx.err << "Watching the mouse's events through the monitor; Ctrl+C ends.\n";
    }
    int code = kExitOk;
    for (;;) {
        pollfd fds[2] = {{endpoint.fd(), POLLIN, 0}, {signals, POLLIN, 0}};
        const int r = ::poll(fds, 2, kMonitorCheckMs);
        // EINTR just repeats the poll. Any other poll failure leaves the loop with kExitOk.
        if (r < 0 && errno != EINTR) break;
        // The signal is checked before events are dispatched, so Ctrl+C ends the watch even while
        // events are waiting.
        if (fds[1].revents & POLLIN) break;
        if (fds[0].revents & POLLIN) endpoint.dispatch();
        // The monitor is checked for only when poll times out. A steady stream of events therefore
        // postpones the check.
        if (r == 0 && !findWindow(kMonitorClass, "")) {
            ctx.err << "ornctl: watch: the monitor ended\n";
            code = kExitFailure;
            break;
        }
    }
    // The stop request is posted, not sent, so ending the watch does not wait for an answer. It is
    // skipped when the monitor has already gone.
    if (const auto still = findWindow(kMonitorClass, "")) postMessage(*still, {kMsgWatchMouseEvents, pid, 0});
    ::close(signals);
    return code;
}

const RegisterCommands kWatchCommands{
    {{"watch"}, "[--json]", "Print the mouse's events as the running monitor sees them, until interrupted",
     "One line per event: a profile change made with the mouse's profile button, a press of a\n"
     "button that reports to the PC, a microphone mute it toggled. The monitor (OrnMon) stays the\n"
     "only reader of the mouse; without a running monitor watch says so and exits with status 1.\n"
     "  --json  one JSON object per line (see ornctl(1))",
     [](Context& c, const auto& a) { return watch(c, a); }, false},
};

}  // namespace
}  // namespace orn::ornctl
#endif
