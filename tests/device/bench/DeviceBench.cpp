// Benchmarks of the device link, run by hand (not part of ctest):
//   device_bench setup HOME      profiles using 30 macros of 59 actions, for "ornctl apply --all"
//   device_bench apply           the apply in-process against an emulated mouse, without pauses
//   device_bench idle            wakeups of idle reader threads over 3 s
//   device_bench latency         emulator send -> OnData on the owner's thread
#include <dirent.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <thread>

#include "common/device/EmuTransport.h"
#include "common/device/EmuWire.h"
#include "common/device/TuiHIDData.h"
#include "common/device/emu/EmuServer.h"
#include "common/records/WideText.h"
#include "common/storage/DMUnit.h"
#include "common/apply/ApplySequence.h"
#include "macros/MacroFirstStart.h"
#include "macros/uiMacroSetClass.h"

using namespace orn;
using Clock = std::chrono::steady_clock;

namespace {

// Every macro gets 59 actions. Even actions have type 4 and a letter 'A' + a % 26, odd ones have
// type 6 and value 10, and key state 1 is set on every fourth action (0, 4, 8, …).
std::vector<TMACROKEYINFO> thirtyMacros() {
    std::vector<TMACROKEYINFO> out(30);
    for (int i = 0; i < 30; ++i) {
        TMACROKEYINFO& m = out[i];
        std::memset(&m, 0, sizeof m);
        utf8ToWide(m.szMacroName, "Bench" + std::to_string(i + 1));
        m.MacroListCount = 59;
        for (int a = 0; a < 59; ++a) {
            m.MacroList[a].nKeyType = a % 2 ? 6 : 4;
            m.MacroList[a].nKeyState = a % 4 == 0 ? 1 : 0;
            m.MacroList[a].VALUE1 = a % 2 ? 10 : static_cast<Byte>('A' + a % 26);
        }
        m.nLoopCount = 1;
        m.Version = 259;
        m.MacroUse = 1;
    }
    return out;
}

// Buttons of all five profiles use macro slots 0..29.
void assignMacros(TDM& dm) {
    auto p = std::make_unique<TMouseProfileInfo>();
    const auto macros = thirtyMacros();
    for (int slot = 0; slot < 5; ++slot) {
        dm.ReadProfileInfo(*p, slot);
        // Buttons 3 to 8 get six macros per profile, numbered slot × 6 + (pos − 3). For example,
        // profile 2 at position 5 takes macro 14, and profile 4 at position 8 takes 29.
        for (int pos = 3; pos < 9; ++pos) {
            const int m = slot * 6 + (pos - 3);
            TBUTTONFUNCINFO& b = p->ConfigInfo.ButtonFuncInfo[pos];
            b.FunctionType = kFuncTypeMacro;
            b.DeviceFunctionCode = 17;
            b.MacroKeyInfo = macros[m];
            b.MacroKeyInfo.nMacroIndex = static_cast<Word>(m);
        }
        dm.SaveBackToProfileInfo(*p, slot);
    }
    dm.SwitchToProfile(dm.FProfileIndex);
    dm.SaveBackAllProfileInfoToRegistry();
}

// Writes the profiles and a macro set of the same 30 macros into the stores under HOME, for the
// "ornctl apply --all" run named in the usage.
int setup() {
    TDM dm;
    assignMacros(dm);
    TuiMacroSetClass sets;
    OpenMacroDatabase(sets, dm);
    sets.CurrentMacroClass().SetMacroKeyInfoList(thirtyMacros());
    sets.SaveBackCurrentMacroClassDataToCurrentMacroList();
    sets.SaveBackMacroSetListToDB();
    sets.SaveMacroSetDB();
    std::cout << "profiles use macro slots 0..29; the current macro set holds "
              << sets.CurrentMacroKeyInfoList().size() << " macros\n";
    return 0;
}

// The middle element is taken after sorting, which is the upper one for an even count: with 20
// runs it is index 10. `v` must not be empty.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
// The index rounds down: q = 0.99 over 2000 samples gives index 1979.
double percentile(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(q * (v.size() - 1))];
}

// The sleep hook does nothing, so pauses are skipped. Each run marks all five profiles changed so
// every one is written again, and each of the 20 runs is timed in milliseconds.
int applyBench() {
    EmuServer::Options eo;
    eo.folder = emuwire::emuSocketFolder(true);
    EmuServer server(eo);
    server.start();
    TDMOptions o;
    TDM dm(o);
    assignMacros(dm);
    TuiHIDData hid(TuiHIDData::Options{std::make_shared<EmuTransport>(eo.folder), {}, nullptr});
    ApplyHooks hooks;
    hooks.sleep = [](std::chrono::milliseconds) {};
    const auto macros = thirtyMacros();
    hooks.macroList = [&] { return macros; };
    std::vector<double> ms;
    int reports = 0;
    // Every traced report is counted. The count is reset per run, so the printed number is the
    // last run's.
    hid.Trace = [&](TuiHIDData::TraceKind, const std::string&, std::span<const Byte>) { ++reports; };
    for (int run = 0; run < 20; ++run) {
        for (int i = 0; i < 5; ++i) dm.SetProfileChanged(i, true);
        reports = 0;
        const auto t0 = Clock::now();
        // Any run that does not end Applied stops the benchmark with exit code 1.
        if (ApplyToDevice({dm, hid, {10, 3, 0}, nullptr}, hooks).outcome != ApplyOutcome::Applied) return 1;
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    std::printf("apply --all, 30 macros of 59 actions, pauses skipped: %d reports; median %.1f ms, max %.1f ms "
                "(20 runs)\n",
                reports, median(ms), *std::max_element(ms.begin(), ms.end()));
    return 0;
}

// Voluntary + involuntary context switches of every thread but the calling one.
long otherThreadSwitches() {
    long total = 0;
    const std::string self = std::to_string(::gettid());
    DIR* d = ::opendir("/proc/self/task");
    while (dirent* e = ::readdir(d)) {
        if (e->d_name[0] == '.' || self == e->d_name) continue;
        std::ifstream in(std::string("/proc/self/task/") + e->d_name + "/status");
        for (std::string line; std::getline(in, line);)
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
                total += std::atol(line.substr(line.find(':') + 1).c_str());
    }
    ::closedir(d);
    return total;
}

int idleBench() {
    EmuServer::Options eo;
    eo.folder = emuwire::emuSocketFolder(true);
    EmuServer server(eo);  // served from this thread's poll below, so it adds no thread
    std::thread serving([&] { server.run(); });
    TuiHIDData hid(TuiHIDData::Options{std::make_shared<EmuTransport>(eo.folder), {}, nullptr});
    hid.FastOnData = true;
    hid.OnData = [](const std::string&, const std::string&, Byte, const Byte*, Word) {};
    for (int i = 0; i < 4; ++i) hid.HidFindAndReadDevice(kVendorCollection, "*");
    // The 300 ms wait lets the readers connect, so their start-up switches fall outside the 3 s
    // sample.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const long before = otherThreadSwitches();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const long after = otherThreadSwitches();
    std::printf("4 idle reader threads + the emulator's thread over 3 s: %ld context switches\n", after - before);
    hid.HidStopRead();
    server.stop();
    serving.join();
    return 0;
}

int latencyBench(bool fast) {
    EmuServer::Options eo;
    eo.folder = emuwire::emuSocketFolder(true);
    EmuServer server(eo);
    server.start();
    QueueExecutor owner;
    TuiHIDData hid(TuiHIDData::Options{std::make_shared<EmuTransport>(eo.folder), {}, &owner});
    hid.FastOnData = fast;
    std::atomic<long long> sentAt{0};
    std::vector<double> us;
    std::atomic<int> got{0};
    // A report that arrives while sentAt is still 0 is counted in `got` but not measured, as with
    // the connection presses below.
    hid.OnData = [&](const std::string&, const std::string&, Byte, const Byte*, Word) {
        const long long now = Clock::now().time_since_epoch().count();
        if (sentAt != 0) us.push_back((now - sentAt) / 1000.0);
        ++got;
    };
    hid.HidFindAndReadDevice(kVendorCollection, "*");
    // Wait until the reader is connected.
    while (got == 0) {
        server.pressKey(0);
        if (!fast) owner.runUntil(std::chrono::milliseconds(20), [&] { return got > 0; });
        else std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    for (int i = 0; i < 2000; ++i) {
        const int before = got;
        // The sender waits 200 µs before stamping and pressing, so the main thread is already
        // pumping or spinning when the key goes out.
        std::thread sender([&] {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            sentAt = Clock::now().time_since_epoch().count();
            server.pressKey(i % 24);
        });
        // The owner's queue is pumped until the count rises or 2 s pass. With FastOnData the loop
        // below spins instead until the reader thread raises it.
        if (!fast) owner.runUntil(std::chrono::seconds(2), [&] { return got > before; });
        sender.join();
        while (fast && got == before) std::this_thread::yield();
    }
    hid.HidStopRead();
    std::printf("emulator send -> OnData (%s, %zu reports): median %.0f us, 99th percentile %.0f us\n",
                fast ? "FastOnData, reader thread" : "owner's thread through the executor", us.size(), median(us),
                percentile(us, 0.99));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string what = argc > 1 ? argv[1] : "";
    if (what == "setup") return setup();
    if (what == "apply") return applyBench();
    if (what == "idle") return idleBench();
    // The bitwise OR runs both variants, executor first, and fails if either returns nonzero.
    if (what == "latency") return latencyBench(false) | latencyBench(true);
    std::cerr << "usage: device_bench setup|apply|idle|latency\n";
    // An unknown or missing command prints the usage and exits with 2.
    return 2;
}
