// OrnCfg: the configuration program of the mouse.
#include <QApplication>
#include <QMessageBox>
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
#include "config/OrnCfgMain.h"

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
        lock = InstanceLock::tryAcquire(kConfigClass);
    } catch (const MessagingError& e) {
        std::fprintf(stderr, "OrnCfg: %s\n", e.what());
        return 1;
    }
    if (!lock) return 0;  // another configuration program runs; it is not brought forward

    QApplication app(argc, argv);
    gQuitFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    QSocketNotifier quitNotifier(gQuitFd, QSocketNotifier::Read);
    QObject::connect(&quitNotifier, &QSocketNotifier::activated, &app, [] { QCoreApplication::quit(); });
    std::signal(SIGTERM, onTerminate);
    std::signal(SIGINT, onTerminate);

    try {
        TDM dm;
        TOrnCfgMain window(dm);
        window.show();
        return app.exec();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "OrnCfg: %s\n", e.what());
        QMessageBox::critical(nullptr, QStringLiteral("OrnCfg"), QString::fromUtf8(e.what()));
        return 1;
    }
}
