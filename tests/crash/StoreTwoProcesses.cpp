// Two processes on one registry store, as the two programs use it: the configuration side saves
// profiles, the monitor side writes "ProfileID" and reloads the profiles, both at full speed.
// Counts writes that failed (any "database is locked" would reach a user as an error) and writes
// that were lost (a value older than one already seen, or not the last one written at the end).
//
// usage: store_two_processes [--writes N]   (N writes on each side, default 10000)
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

#include "common/storage/DMUnit.h"
#include "tests/crash/CrashOptions.h"
#include "common/storage/ProfileIdValue.h"

namespace fs = std::filesystem;
using namespace orn;

namespace {

using crashtest::optionsFor;

// The configuration side's write number, kept in the profile's macro list (stored verbatim).
void putCount(TMouseProfileInfo& p, std::uint32_t n) { std::memcpy(&p.MacroKeyInfoList, &n, 4); }
std::uint32_t getCount(const TMouseProfileInfo& p) {
    std::uint32_t n;
    std::memcpy(&n, &p.MacroKeyInfoList, 4);
    return n;
}

struct Tally {
    int failed = 0, locked = 0, lost = 0;
};

void noteError(Tally& t, const std::exception& e, const char* side) {
    ++t.failed;
    if (std::strstr(e.what(), "locked") || std::strstr(e.what(), "busy")) ++t.locked;
    if (t.failed <= 5) std::cerr << side << ": " << e.what() << "\n";
}

// Writes: profile slot i % 5 gets count i. Each write is read back from the store at once.
Tally configurationSide(const fs::path& dir, int writes) {
    Tally t;
    TDM dm(optionsFor(dir));
    auto p = std::make_unique<TMouseProfileInfo>();
    auto back = std::make_unique<TMouseProfileInfo>();
    for (int i = 1; i <= writes; ++i) {
        const int slot = i % kProfileSlots;
        try {
            dm.ReadProfileInfo(*p, slot);
            putCount(*p, static_cast<std::uint32_t>(i));
            dm.SaveBackToProfileInfo(*p, slot);
            dm.SaveProfileInfoToRegistry(slot);
            const auto stored = dm.Store().readBinary(dm.FOptionsFromConfigFile.ProfileRegFolder,
                                                      dm.ProfileComponent(slot)->FileName());
            if (!stored || stored->size() != sizeof *back) {
                ++t.lost;
                continue;
            }
            std::memcpy(back.get(), stored->data(), sizeof *back);
            if (getCount(*back) != static_cast<std::uint32_t>(i)) ++t.lost;
        } catch (const std::exception& e) {
            noteError(t, e, "configuration side");
        }
    }
    return t;
}

// Writes "ProfileID" = i % 5 and reloads every profile; the counts it sees never go back.
Tally monitorSide(const fs::path& dir, int writes) {
    Tally t;
    TDM dm(optionsFor(dir));
    std::array<std::uint32_t, kProfileSlots> seen{};
    auto p = std::make_unique<TMouseProfileInfo>();
    for (int i = 1; i <= writes; ++i) {
        try {
            if (!WriteProfileIDValue(dm.Store(), static_cast<std::uint32_t>(i % kProfileSlots))) ++t.lost;
            if (dm.Store().readDword(dm.FOptionsFromConfigFile.ProfileRegFolder, kProfileIdValueName) !=
                static_cast<std::uint32_t>(i % kProfileSlots))
                ++t.lost;
            dm.LoadAllProfileInfoFromRegistry();
            for (int s = 0; s < kProfileSlots; ++s) {
                dm.ReadProfileInfo(*p, s);
                const std::uint32_t n = getCount(*p);
                if (n < seen[static_cast<std::size_t>(s)]) ++t.lost;
                seen[static_cast<std::size_t>(s)] = n;
            }
        } catch (const std::exception& e) {
            noteError(t, e, "monitor side");
        }
    }
    return t;
}

pid_t spawn(Tally (*side)(const fs::path&, int), const fs::path& dir, int writes, int out) {
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    Tally t{};
    try {
        t = side(dir, writes);
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        t.failed = writes;
    }
    const bool ok = ::write(out, &t, sizeof t) == sizeof t;
    ::_exit(ok ? 0 : 3);
}

}  // namespace

int main(int argc, char** argv) {
    int writes = 10000;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--writes" && i + 1 < argc) {
            writes = std::atoi(argv[++i]);
        } else {
            std::cerr << "usage: store_two_processes [--writes N]\n";
            return 2;
        }
    }
    std::string t = (fs::temp_directory_path() / "orn-two-XXXXXX").string();
    if (::mkdtemp(t.data()) == nullptr) return 2;
    const fs::path dir = t;
    std::ofstream(dir / "config.ini") << "[options]\n";
    {
        TDM first(optionsFor(dir));  // the key and the records exist before both start
        first.SaveBackAllProfileInfoToRegistry();
    }

    const auto t0 = std::chrono::steady_clock::now();
    int fds[2][2];
    if (::pipe(fds[0]) != 0 || ::pipe(fds[1]) != 0) return 2;
    const pid_t a = spawn(configurationSide, dir, writes, fds[0][1]);
    const pid_t b = spawn(monitorSide, dir, writes, fds[1][1]);
    Tally ta{writes, 0, 0}, tb{writes, 0, 0};
    if (::read(fds[0][0], &ta, sizeof ta) != sizeof ta) std::cerr << "configuration side: no result\n";
    if (::read(fds[1][0], &tb, sizeof tb) != sizeof tb) std::cerr << "monitor side: no result\n";
    ::waitpid(a, nullptr, 0);
    ::waitpid(b, nullptr, 0);
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();

    // The last write of each side is what the store holds at the end.
    int lostAtEnd = 0;
    {
        TDM dm(optionsFor(dir));
        auto p = std::make_unique<TMouseProfileInfo>();
        for (int s = 0; s < kProfileSlots; ++s) {
            int last = writes - ((writes - s) % kProfileSlots + kProfileSlots) % kProfileSlots;
            if (last <= 0) continue;
            dm.ReadProfileInfo(*p, s);
            if (getCount(*p) != static_cast<std::uint32_t>(last)) ++lostAtEnd;
        }
        if (dm.Store().readDword(dm.FOptionsFromConfigFile.ProfileRegFolder, kProfileIdValueName) !=
            static_cast<std::uint32_t>(writes % kProfileSlots))
            ++lostAtEnd;
    }
    std::cout << "writes per side: " << writes << "\nconfiguration side: failed " << ta.failed << " (database locked "
              << ta.locked << "), lost " << ta.lost << "\nmonitor side: failed " << tb.failed << " (database locked "
              << tb.locked << "), lost " << tb.lost << "\nlost at the end: " << lostAtEnd << "\nseconds: " << secs
              << "\n";
    std::error_code ec;
    fs::remove_all(dir, ec);
    return ta.failed + tb.failed + ta.lost + tb.lost + lostAtEnd == 0 ? 0 : 1;
}
