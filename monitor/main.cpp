// OrnMon: the resident tray monitor of the mouse.
#include <QApplication>
#include <QSocketNotifier>

#include <sys/eventfd.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

#include "common/storage/DMUnit.h"
#include "common/storage/StorageError.h"
#include "common/ui/messaging/InstanceLock.h"
#include "common/ui/messaging/MessagingError.h"
#include "common/ui/messaging/WindowMessages.h"
#include "monitor/OrnMonMain.h"

namespace {
int gQuitFd = -1;

void onTerminate(int) {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(gQuitFd, &one, sizeof one);
}
}  // namespace

int main(int argc, char** argv) {
    using namespace orn;
    std::unique_ptr<InstanceLock> lock;
    try {
        lock = InstanceLock::tryAcquire(kMonitorClass);
    } catch (const MessagingError& e) {
        std::fprintf(stderr, "OrnMon: %s\n", e.what());
        return 1;
    }
    if (!lock) return 0;  // another monitor runs

    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    // The session ending (SIGTERM, SIGINT) closes the window normally: readers stop and the
    // endpoint is removed.
    gQuitFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    QSocketNotifier quitNotifier(gQuitFd, QSocketNotifier::Read);
    QObject::connect(&quitNotifier, &QSocketNotifier::activated, &app, [] { QCoreApplication::quit(); });
    std::signal(SIGTERM, onTerminate);
    std::signal(SIGINT, onTerminate);

    try {
        TDM dm;
        TOrnMonMain window(dm);
        return app.exec();
    } catch (const StorageError& e) {
        std::fprintf(stderr, "OrnMon: %s\n", e.what());
        return 1;
    } catch (const MessagingError& e) {
        std::fprintf(stderr, "OrnMon: %s\n", e.what());
        return 1;
    }
}
