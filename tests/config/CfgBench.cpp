// Figures of the configuration program (a benchmark to run by hand, not a test), with the
// emulated mouse as a process and this program standing in for the monitor:
//  1. start-up: from starting OrnCfg to its shown window answering a message (the endpoint is
//     served by the event loop, which runs once the window is shown), over several starts, and
//     the CPU time the process used until then (the fair figure on a loaded machine);
//  2. resident memory once shown;
//  3. idle: CPU and wakeups per thread over 10 s with the window open and still.
// QT_QPA_PLATFORM from the caller is kept (run under Xvfb for the xcb figures).
#include "CfgFixture.h"
#include "../monitor/ChildProcess.h"
#include "../monitor/ProcessStats.h"

#include <algorithm>
#include <iostream>
#include <map>

#include "common/device/EmuWire.h"
#include "common/storage/Paths.h"
#include "common/ui/messaging/WindowChannel.h"

using namespace orn;
using namespace std::chrono;

namespace {

std::string bin(const char* name) { return (programFolder() / name).string(); }

}  // namespace

int main(int argc, char** argv) {
    const int starts = argc > 1 ? std::atoi(argv[1]) : 10;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    test::CfgHome home;
    test::Received received;
    test::ServedEndpoint monitor(
        LocalEndpoint::Options{std::string(kMonitorClass), std::string(kMonitorCaption), {}, {}},
        [&](LocalEndpoint&, const WindowMessage&) -> std::int64_t { return 1; });
    test::ChildProcess mouse({bin("ornmouse-emu"), "run"});
    test::eventually([&] {
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(emuwire::emuSocketFolder(false), ec))
            if (e.path().extension() == emuwire::kSocketSuffix) return true;
        return false;
    });

    std::vector<double> ms, cpu;  // wall time, and the CPU time the process used until then
    for (int i = 0; i < starts; ++i) {
        const auto t0 = steady_clock::now();
        test::ChildProcess cfg({bin("OrnCfg")});
        std::optional<WindowAddress> w;
        for (;;) {
            w = findWindow(kConfigClass, "");
            if (w && sendMessage(*w, {kMsgReserved1B7E, 0, 0}, 5000)) break;
            std::this_thread::sleep_for(milliseconds(1));
            if (steady_clock::now() - t0 > seconds(30)) {
                std::cout << "OrnCfg did not come up\n";
                return 1;
            }
        }
        ms.push_back(duration<double, std::milli>(steady_clock::now() - t0).count());
        cpu.push_back(1000.0 * double(test::cpuTicks(cfg.pid())) / double(::sysconf(_SC_CLK_TCK)));
        const bool last = i + 1 == starts;
        if (last) {
            std::this_thread::sleep_for(seconds(3));  // let the start-up settle
            test::printResident(cfg.pid(), "resident memory once shown: ");
            test::printIdleFigures(cfg.pid(), "OrnCfg", seconds(10));
        }
        postMessage(*w, {kMsgCloseConfig, 0, 0});
        cfg.waitExit(seconds(20));
    }
    std::sort(ms.begin(), ms.end());
    std::sort(cpu.begin(), cpu.end());
    std::cout << "CPU time of OrnCfg until then: median " << cpu[cpu.size() / 2] << " ms, min " << cpu.front()
              << " ms, max " << cpu.back() << " ms\n";
    std::ifstream load("/proc/loadavg");
    std::string avg;
    std::getline(load, avg);
    std::cout << "load average during the run: " << avg << "\n";
    std::cout << "start-up to the shown window answering, " << ms.size() << " starts: median " << ms[ms.size() / 2]
              << " ms, min " << ms.front() << " ms, max " << ms.back() << " ms\n";
    return 0;
}
