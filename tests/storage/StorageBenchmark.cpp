// Times the profile manager over a real SQLite store and real files in a temporary home: start-up
// on an empty store, start-up on a full store, and a full save of every record (the apply's save
// sequence). A program to run and read, not a test: storage_benchmark [ROUNDS]
#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/storage/TempHome.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Figures {
    double min, median, max, cpuMedian;
};

double cpuMs() {
    timespec ts{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// Wall-clock time, and the process's own CPU time (which a loaded machine does not inflate).
Figures measure(int rounds, const std::function<void()>& prepare, const std::function<void()>& body) {
    std::vector<double> ms, cpu;
    for (int i = 0; i < rounds; ++i) {
        prepare();
        const double c0 = cpuMs();
        const auto t0 = Clock::now();
        body();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        cpu.push_back(cpuMs() - c0);
    }
    std::sort(ms.begin(), ms.end());
    std::sort(cpu.begin(), cpu.end());
    return {ms.front(), ms[ms.size() / 2], ms.back(), cpu[cpu.size() / 2]};
}

void print(const char* what, const Figures& f) {
    std::printf("%-40s wall min %7.2f  median %7.2f  max %7.2f ms   cpu median %6.2f ms\n", what, f.min, f.median,
                f.max, f.cpuMedian);
}

void fullSave(orn::TDM& dm) {
    dm.SaveBackAllProfileSettingInfo();
    dm.SaveBackToCurrentProfileInfo();
    dm.SaveCurrentProfileInfoToRegistry();
    dm.SaveCurrentProfileInfoToFile();
    dm.SaveBackAllProfileInfoToFile();
    dm.SaveBackAllProfileInfoToRegistry();
    dm.SaveBackToProfileGroupSettingInfo();
    dm.SaveProfileGroupSettingInfoToRegistry();
    dm.SaveBackRecordMacroInfoToRegistry(dm.FRecordMacroInfo);
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    std::printf("profile manager, %d rounds each\n", rounds);

    std::unique_ptr<orn::test::TempHome> home;
    std::unique_ptr<orn::TDM> dm;
    print("start-up, empty store (first start)", measure(
        rounds, [&] { dm.reset(); home = std::make_unique<orn::test::TempHome>(); },
        [&] { dm = std::make_unique<orn::TDM>(home->options()); }));

    // A full store: every record saved, as after an apply.
    dm.reset();
    home = std::make_unique<orn::test::TempHome>();
    { orn::TDM first(home->options()); fullSave(first); }
    print("start-up, full store", measure(
        rounds, [&] { dm.reset(); }, [&] { dm = std::make_unique<orn::TDM>(home->options()); }));

    // Every profile differs from what is stored: every record and mirror file is rewritten.
    int edit = 0;
    auto editAll = [&] {
        ++edit;
        for (int s = 0; s < 5; ++s) {
            auto p = std::make_unique<orn::TMouseProfileInfo>();
            dm->ReadProfileInfo(*p, s);
            p->ConfigInfo.DoubleClickSpeed = static_cast<orn::Word>(300 + edit);
            dm->SaveBackToProfileInfo(*p, s);
        }
        dm->ReadCurrentProfileInfo();
    };
    print("full save, all five profiles changed", measure(rounds, editAll, [&] { fullSave(*dm); }));
    // The usual apply: one edit in the current profile.
    print("full save, one profile changed", measure(
        rounds, [&] { dm->FCurrentProfileInfo.ConfigInfo.DoubleClickSpeed = static_cast<orn::Word>(300 + ++edit); },
        [&] { fullSave(*dm); }));
    dm.reset();
    home.reset();
    return 0;
}
