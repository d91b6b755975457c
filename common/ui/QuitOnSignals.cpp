#include "common/ui/QuitOnSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <sys/eventfd.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>

namespace orn::ui {

namespace {
int gQuitFd = -1;

void onTerminate(int) {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(gQuitFd, &one, sizeof one);
}
}  // namespace

void QuitOnTerminateSignals() {
    if (gQuitFd >= 0) return;
    gQuitFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    auto* notifier = new QSocketNotifier(gQuitFd, QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, QCoreApplication::instance(), [] {
        // Read, or the notifier fires again at once for ever.
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t n = ::read(gQuitFd, &count, sizeof count);
        // exit() ends every running loop, a dialog's too; quit() does nothing before the main
        // loop runs (an error box shown at start-up).
        QCoreApplication::exit(0);
    });
    std::signal(SIGTERM, onTerminate);
    std::signal(SIGINT, onTerminate);
}

}  // namespace orn::ui
