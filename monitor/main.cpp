// OrnMon: the resident tray monitor of the mouse.
#include <QApplication>

#include <cstdio>

#include "common/storage/DMUnit.h"
#include "common/storage/StorageError.h"
#include "common/ui/QuitOnSignals.h"
#include "common/ui/messaging/InstanceLock.h"
#include "common/ui/messaging/MessagingError.h"
#include "common/ui/messaging/WindowMessages.h"
#include "monitor/OrnMonMain.h"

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
    ui::QuitOnTerminateSignals();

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
