// OrnCfg: the configuration program of the mouse.
#include <QApplication>
#include <QMessageBox>

#include <cstdio>
#include <cstring>

#include "common/storage/DMUnit.h"
#include "common/storage/ProgramVersion.h"
#include "common/storage/StorageError.h"
#include "common/ui/HookErrorBox.h"
#include "common/ui/QuitOnSignals.h"
#include "common/ui/messaging/InstanceLock.h"
#include "common/ui/messaging/MessagingError.h"
#include "common/ui/messaging/WindowMessages.h"
#include "config/OrnCfgMain.h"

namespace {

constexpr const char* kUsage =
    "usage: OrnCfg [--version | --help]\n"
    "Opens the configuration window of the mouse (or leaves the one that runs).\n"
    "  --version  print the version\n"
    "  --help     print this text\n";

}  // namespace

int main(int argc, char** argv) {
    using namespace orn;
    // Answered before anything needs a display, so they work on a console too.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::fputs(VersionLine("OrnCfg").c_str(), stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
    }
    std::unique_ptr<InstanceLock> lock;
    try {
        lock = InstanceLock::tryAcquire(kConfigClass);
    } catch (const MessagingError& e) {
        std::fprintf(stderr, "OrnCfg: %s\n", e.what());
        return 1;
    }
    if (!lock) return 0;  // another configuration program runs; it is not brought forward

    QApplication app(argc, argv);
    // The Wayland app id: docks and the shell find the desktop entry, its name and icon by it.
    QGuiApplication::setDesktopFileName(QStringLiteral("orn-config"));
    ui::QuitOnTerminateSignals();
    ui::ShowHookLibraryErrorsInMessageBox();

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
