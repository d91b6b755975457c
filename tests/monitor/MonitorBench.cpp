// Figures of the monitor (a benchmark to run by hand, not a test):
//  1. OrnMon as a process, idle while reading one emulated mouse: CPU over 10 s, wakeups per
//     thread (context switches), resident memory;
//  2. the time from an input report leaving the emulated mouse to the microphone mute being
//     applied by the sound server, through the monitor's window in this process.
#include "ChildProcess.h"
#include "MonitorFixture.h"
#include "ProcessStats.h"

#include <QApplication>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

#include "common/storage/ConfigOptions.h"
#include "common/storage/DMUnit.h"
#include "common/storage/Paths.h"
#include "common/storage/ProfileIdValue.h"
#include "monitor/OrnMonMain.h"

using namespace orn;
using namespace std::chrono;

namespace {

std::string bin(const char* name) { return (programFolder() / name).string(); }

std::optional<std::uint32_t> profileId() {
    return RegistryStore(RegistryStore::defaultPath()).readDword(kProfileIdKey, kProfileIdValueName);
}


void idleFigures() {
    test::TempHome home;
    test::PulseDaemon daemon(home.root() / "pulse", {"module-null-source source_name=testmic"});
    test::ChildProcess mouse({bin("ornmouse-emu"), "run"});
    test::ChildProcess monitor({bin("OrnMon")});
    // Reading has started once a profile report comes through.
    const bool reading = test::eventually([&] {
        test::ChildProcess p({bin("ornmouse-emu"), "profile", "2"});
        p.waitExit(seconds(5));
        return test::eventually([&] { return profileId() == 2u; }, seconds(1));
    });
    if (!reading) {
        std::cout << "monitor did not start reading\n";
        return;
    }
    std::this_thread::sleep_for(seconds(2));  // let start-up settle
    test::printIdleFigures(monitor.pid(), "OrnMon", seconds(10));
    test::printResident(monitor.pid(), "  resident memory: ");
    monitor.terminate();
    monitor.waitExit(seconds(10));
    mouse.terminate();
    mouse.waitExit(seconds(10));
}

void latencyFigures(int presses) {
    test::TempHome home;
    test::PulseDaemon daemon(home.root() / "pulse", {"module-null-source source_name=testmic"});
    EmuServer::Options eo;
    eo.folder = home.emuFolder();
    std::filesystem::create_directories(eo.folder);
    EmuServer mouse(eo);
    mouse.start();
    TDM dm;
    dm.FCurrentProfileInfo.ConfigInfo.ButtonFuncInfo[3].FunctionIndex = 28;
    TOrnMonOptions o;
    o.hidTransport = std::make_shared<EmuTransport>(home.emuFolder());
    o.presence.emuFolder = home.emuFolder();
    o.presence.watchUdev = false;
    o.presence.startDelay = milliseconds(10);
    TOrnMonMain window(dm, std::move(o));
    test::runQtUntil([&] { return window.rescans() == 1; });
    test::runQtUntil([&] {
        mouse.switchProfile(4);
        return test::runQtUntil([&] { return profileId() == 4u; }, seconds(1));
    });
    std::vector<double> ms;
    for (int i = 0; i < presses; ++i) {
        const unsigned n = window.microphone().ChangeNotifications();
        const auto t0 = steady_clock::now();
        mouse.pressKey(3);
        if (!test::runQtUntil([&] { return window.microphone().ChangeNotifications() > n; }, seconds(5))) {
            std::cout << "press " << i << " was not handled\n";
            return;
        }
        ms.push_back(duration<double, std::milli>(steady_clock::now() - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    std::cout << "input report -> mute applied by the sound server (" << presses << " presses): median "
              << ms[ms.size() / 2] << " ms, 95th " << ms[ms.size() * 95 / 100] << " ms, max " << ms.back()
              << " ms\n";
}

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);  // QT_QPA_PLATFORM=xcb under Xvfb measures with a display
    QApplication app(argc, argv);
    idleFigures();
    latencyFigures(100);
    return 0;
}
