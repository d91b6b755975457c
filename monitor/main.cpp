// OrnMon: the resident tray monitor of the mouse.
#include <QApplication>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "common/storage/DMUnit.h"
#include "common/storage/ProgramVersion.h"
#include "common/storage/StorageError.h"
#include "common/ui/QuitOnSignals.h"
#include "common/ui/messaging/InstanceLock.h"
#include "common/ui/messaging/MessagingError.h"
#include "common/ui/messaging/WindowChannel.h"
#include "common/ui/messaging/WindowMessages.h"
#include "monitor/OrnMonMain.h"

namespace {

using namespace orn;

constexpr const char* kUsage =
    "usage: OrnMon [--quit | --version | --help]\n"
    "Starts the tray monitor of the mouse (nothing happens when one already runs).\n"
    "  --quit     end the running monitor, as its tray menu's Exit does\n"
    "  --version  print the version\n";

// Ends the running monitor through its message channel and waits until it is gone.
int quitRunningMonitor() {
    try {
        const auto monitor = findWindow(kMonitorClass, "");
        if (!monitor) {
            std::fprintf(stderr, "OrnMon: no monitor is running\n");
            return 1;
        }
        sendMessage(*monitor, {kMsgCloseConfig, 0, 0}, 5000);
        // Its lock goes with the process.
        for (int i = 0; i < 100; ++i) {
            if (InstanceLock::tryAcquire(kMonitorClass)) return 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    } catch (const MessagingError& e) {
        std::fprintf(stderr, "OrnMon: %s\n", e.what());
        return 1;
    }
    std::fprintf(stderr, "OrnMon: the monitor did not end\n");
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) {
        if (std::strcmp(argv[1], "--quit") == 0) return quitRunningMonitor();
        if (std::strcmp(argv[1], "--version") == 0) {
            std::fputs(VersionLine("OrnMon").c_str(), stdout);
            return 0;
        }
        if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
    }
    std::unique_ptr<InstanceLock> lock;
    try {
        lock = InstanceLock::tryAcquire(kMonitorClass);
    } catch (const MessagingError& e) {
        std::fprintf(stderr, "OrnMon: %s\n", e.what());
        return 1;
    }
    if (!lock) return 0;  // another monitor runs

    bool restartForTray = false;
    int status = 0;
    {
        QApplication app(argc, argv);
        // The Wayland app id: the shell finds the desktop entry, its name and icon by it.
        QGuiApplication::setDesktopFileName(QStringLiteral("orn-monitor"));
        QApplication::setQuitOnLastWindowClosed(false);

        // The session ending (SIGTERM, SIGINT) closes the window normally: readers stop and the
        // endpoint is removed.
        ui::QuitOnTerminateSignals();

        try {
            TDM dm;
            TOrnMonOptions options;
            options.trayAppeared = [&] {
                restartForTray = true;
                QCoreApplication::quit();
            };
            TOrnMonMain window(dm, std::move(options));
            status = app.exec();
        } catch (const StorageError& e) {
            std::fprintf(stderr, "OrnMon: %s\n", e.what());
            return 1;
        } catch (const MessagingError& e) {
            std::fprintf(stderr, "OrnMon: %s\n", e.what());
            return 1;
        }
    }
    if (!restartForTray) return status;
    // Qt chooses the kind of tray icon once per process, so a tray that appeared later is served
    // by the same program started afresh, in this process, with the window and lock released.
    lock.reset();
    std::fprintf(stderr, "OrnMon: a tray appeared; restarting to show the icon\n");
    ::execv("/proc/self/exe", argv);
    std::fprintf(stderr, "OrnMon: cannot restart: %s\n", std::strerror(errno));
    return 1;
}
