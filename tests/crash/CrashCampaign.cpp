// Crash campaign: a child process saves everything in a loop (the five profiles and both settings
// records in the registry store, the five mirror files, the macro database), each round with
// content of its own; the parent kills it with SIGKILL at random moments and after every kill
// checks that the store is sound and that every value and file holds one complete round, no
// older than the last round the child finished.
//
// usage: crash_campaign [--kills N] [--seed S] [--keep DIR]
// Exit status 0 when every check passed.
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/records/WideText.h"
#include "common/storage/AtomicFile.h"
#include "common/storage/DMUnit.h"
#include "tests/crash/CrashOptions.h"
#include "macros/MacroFirstStart.h"
#include "macros/MacroSetDb.h"
#include "macros/uiMacroSetClass.h"

namespace fs = std::filesystem;
using namespace orn;

namespace {

using Bytes = std::vector<std::uint8_t>;

using crashtest::optionsFor;

// ---- the content of round n ----------------------------------------------------------------------

// Bytes that differ from round to round and from record to record, so that any mixture of two
// rounds, or of a round and zeros, within one record shows.
void fillPattern(std::uint8_t* p, std::size_t n, std::uint32_t round, std::uint32_t salt) {
    // Seeds the generator from both the round and the salt, so two records of one round differ and
    // one round differs from the next. The same round and salt always give the same bytes, which
    // lets checkPlace rebuild the record it expects from the round alone. Each byte is the top 8
    // bits of the next state.
    std::uint32_t x = round * 2654435761u ^ (salt + 1) * 40503u;
    for (std::size_t i = 0; i < n; ++i) {
        x = x * 1664525u + 1013904223u;
        p[i] = static_cast<std::uint8_t>(x >> 24);
    }
}

// The round goes in as four bytes in host byte order; memcpy keeps the read and write free of
// alignment rules on the byte pointer.
void putRound(std::uint8_t* p, std::uint32_t round) { std::memcpy(p, &round, 4); }
std::uint32_t getRound(const std::uint8_t* p) {
    std::uint32_t r;
    std::memcpy(&r, p, 4);
    return r;
}

// A profile carries its round in its macro list and the image for the mouse (stored verbatim,
// interpreted by nothing at load).
void stampProfile(TMouseProfileInfo& p, std::uint32_t round, int slot) {
    // The first four bytes of the macro list hold the round and the rest is pattern salted by
    // slot. The image for the mouse is salted with 100 + slot, so its bytes never repeat the
    // list's pattern for the same slot.
    auto* list = reinterpret_cast<std::uint8_t*>(&p.MacroKeyInfoList);
    putRound(list, round);
    fillPattern(list + 4, sizeof p.MacroKeyInfoList - 4, round, static_cast<std::uint32_t>(slot));
    fillPattern(reinterpret_cast<std::uint8_t*>(&p.MacroInfoToDevice), sizeof p.MacroInfoToDevice, round,
                static_cast<std::uint32_t>(100 + slot));
}
// Reads only the stamp; whether the rest of the record belongs to that round is judged later by
// rebuilding and comparing it whole.
std::uint32_t profileRound(const TMouseProfileInfo& p) {
    return getRound(reinterpret_cast<const std::uint8_t*>(&p.MacroKeyInfoList));
}

// A settings record carries it in each slot's macro path.
std::u16string roundText(std::uint32_t round) {
    // 'R' plus eight zero-padded digits makes the nine characters copied out, e.g. round 42 gives
    // "R00000042".
    char b[16];
    std::snprintf(b, sizeof b, "R%08u", round);
    return std::u16string(b, b + 9);
}
// MacroPath must hold at least ten units: the nine stamp characters and the terminating zero.
void stampSetting(TProfileSetting& s, std::uint32_t round) {
    const std::u16string t = roundText(round);
    std::copy(t.begin(), t.end(), s.MacroPath);
    s.MacroPath[t.size()] = 0;
}
// Skips the leading 'R' and reads the decimal digits, so "R00000042" gives 42.
std::uint32_t settingRound(const TProfileSetting& s) {
    return static_cast<std::uint32_t>(std::strtoul(wideToUtf8(s.MacroPath).c_str() + 1, nullptr, 10));
}

// The macro database carries it as the name of its second set.
constexpr int kStampSet = 1;

// Stamps all five profiles and both settings records in memory first, then stores them in the
// order the apply saves. Only after all of it returns does the child report the round as done.
void saveRound(TDM& dm, TuiMacroSetClass& macros, std::uint32_t round) {
    auto p = std::make_unique<TMouseProfileInfo>();
    for (int s = 0; s < kProfileSlots; ++s) {
        dm.ReadProfileInfo(*p, s);
        stampProfile(*p, round, s);
        dm.SaveBackToProfileInfo(*p, s);
        stampSetting(dm.FAllProfileSettingInfo.Allgameset[s], round);
        stampSetting(dm.FProfileSettingGroup.ProfileSettingList[s], round);
    }
    // The apply's own save, as far as it reaches the store and the files.
    dm.SaveBackAllProfileInfoToFile();
    dm.SaveBackAllProfileInfoToRegistry();
    dm.SaveBackToProfileGroupSettingInfo();
    dm.SaveProfileGroupSettingInfoToRegistry();
    dm.SaveBackAllProfileSettingInfo();
    // A blank name, with its first unit zero, is passed on as an empty string to the rename.
    const std::u16string name = macros.MacroSetList()[kStampSet].MacroSetName[0]
                                    ? macroSetName(macros.MacroSetList()[kStampSet])
                                    : u"";
    macros.ReNameMacroSet(name, roundText(round));
    macros.SaveMacroSetDB();
}

// Throws when the database cannot be opened. When there are at most kStampSet sets it adds one
// named for round 0 and saves it, so saveRound has a set to rename.
void openMacros(TuiMacroSetClass& macros, TDM& dm) {
    if (!OpenMacroDatabase(macros, dm)) throw std::runtime_error("macro database full");
    if (macros.GetMacroSetCount() <= kStampSet) {
        macros.CreateNewMacroSet(roundText(0));
        macros.SaveMacroSetDB();
    }
}

// ---- the child -------------------------------------------------------------------------------------

[[noreturn]] void child(const fs::path& dir, std::uint32_t from, int out) {
    // The loop never ends by itself: it stops only at the parent's SIGKILL or at an _exit. Either
    // exit code, 3 for a failed pipe write or 2 for an exception, shows in the parent as a child
    // that was not killed by a signal.
    try {
        TDM dm(optionsFor(dir));
        TuiMacroSetClass macros;
        openMacros(macros, dm);
        for (std::uint32_t round = from;; ++round) {
            saveRound(dm, macros, round);
            // A round number reaches the pipe only after every save of that round returned, so the
            // parent may treat it as finished.
            if (::write(out, &round, sizeof round) != sizeof round) ::_exit(3);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "child: %s\n", e.what());
        ::_exit(2);
    }
}

// ---- the checks ------------------------------------------------------------------------------------

struct Place {
    // A place is a registry value when `file` is empty and a file otherwise; checkPlace picks how
    // to read it on exactly that test.
    std::string what;
    enum Kind { ProfileValue, ProfileFile, AllSettings, SettingGroup, MacroDb } kind;
    int slot = 0;
    std::string value;  // registry value name
    fs::path file;
};

// Built once by prepare after round 0; the base records are the bytes that checkPlace restamps
// with whatever round it finds.
struct Layout {
    std::string key;
    std::vector<Place> places;
    std::vector<std::unique_ptr<TMouseProfileInfo>> baseProfiles;  // round 0, per slot
    Bytes baseAllSettings, baseSettingGroup, baseMacroDb;
    std::set<fs::path> knownFiles;
};

// Gathers, for one kill, every round found intact and every problem; `ok` turns false on the first
// fail.
struct Verdict {
    bool ok = true;
    std::set<std::uint32_t> rounds;
    std::vector<std::string> problems;
    void fail(const std::string& s) {
        ok = false;
        problems.push_back(s);
    }
};

// Returns "ok" when SQLite's integrity check passes, or the first line of its report, or a message
// naming the failed open or check. The handle is closed even when the open failed, since SQLite
// may hand back a handle in that case.
std::string integrityCheck(const fs::path& db) {
    sqlite3* h = nullptr;
    std::string result;
    if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        result = std::string("cannot open: ") + sqlite3_errmsg(h);
    } else {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(h, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            result = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        else
            result = std::string("cannot check: ") + sqlite3_errmsg(h);
        sqlite3_finalize(st);
    }
    sqlite3_close(h);
    return result;
}

// Copies exactly sizeof(T) bytes; callers check the size of the bytes read from storage before
// calling it.
template <class T>
std::unique_ptr<T> asRecord(const Bytes& b) {
    auto r = std::make_unique<T>();
    std::memcpy(r.get(), b.data(), sizeof(T));
    return r;
}

// Reads the place, checks its size, takes the round it claims, rebuilds the whole record that
// round would have written and compares byte for byte. A mixture of two rounds, or of a round and
// zeros, therefore fails. Only a record that matches adds its round to the verdict.
void checkPlace(const Layout& l, const Place& p, RegistryStore& store, Verdict& v) {
    Bytes bytes;
    try {
        if (p.file.empty()) {
            const auto b = store.readBinary(l.key, p.value);
            if (!b) return v.fail(p.what + ": missing");
            bytes = *b;
        } else {
            bytes = readWholeFile(p.file);
        }
    } catch (const std::exception& e) {
        return v.fail(p.what + ": " + e.what());
    }
    std::uint32_t round = 0;
    Bytes want;
    switch (p.kind) {
        case Place::ProfileValue:
        case Place::ProfileFile: {
            if (bytes.size() != sizeof(TMouseProfileInfo)) return v.fail(p.what + ": " + std::to_string(bytes.size()) + " bytes");
            round = profileRound(*asRecord<TMouseProfileInfo>(bytes));
            // A copy of the slot's round-0 record; stamping it over writes only the stamped
            // regions, so every other byte must still match what round 0 left.
            auto e = std::make_unique<TMouseProfileInfo>(*l.baseProfiles[static_cast<std::size_t>(p.slot)]);
            stampProfile(*e, round, p.slot);
            want.assign(reinterpret_cast<const std::uint8_t*>(e.get()), reinterpret_cast<const std::uint8_t*>(e.get() + 1));
            break;
        }
        case Place::AllSettings: {
            if (bytes.size() != sizeof(TALLGAMESINFO)) return v.fail(p.what + ": " + std::to_string(bytes.size()) + " bytes");
            // The round comes from the first entry only, but every entry is restamped with it, so
            // entries left by different rounds fail the compare.
            round = settingRound(asRecord<TALLGAMESINFO>(bytes)->Allgameset[0]);
            auto e = asRecord<TALLGAMESINFO>(l.baseAllSettings);
            for (auto& s : e->Allgameset) stampSetting(s, round);
            want.assign(reinterpret_cast<const std::uint8_t*>(e.get()), reinterpret_cast<const std::uint8_t*>(e.get() + 1));
            break;
        }
        case Place::SettingGroup: {
            if (bytes.size() != sizeof(TProfileSettingGroup)) return v.fail(p.what + ": " + std::to_string(bytes.size()) + " bytes");
            round = settingRound(asRecord<TProfileSettingGroup>(bytes)->ProfileSettingList[0]);
            auto e = asRecord<TProfileSettingGroup>(l.baseSettingGroup);
            for (auto& s : e->ProfileSettingList) stampSetting(s, round);
            want.assign(reinterpret_cast<const std::uint8_t*>(e.get()), reinterpret_cast<const std::uint8_t*>(e.get() + 1));
            break;
        }
        case Place::MacroDb: {
            // The database must also pass macroSetDbProblem before its round is read from the
            // stamp set's name, which is narrowed unit by unit and parsed past the 'R'.
            if (bytes.size() != kMacroSetDbSize) return v.fail(p.what + ": " + std::to_string(bytes.size()) + " bytes");
            auto db = asRecord<TuiMacroSetDb>(bytes);
            if (const auto problem = macroSetDbProblem(*db)) return v.fail(p.what + ": " + *problem);
            const std::u16string name = macroSetName(db->MacroSetArrays[kStampSet]);
            round = static_cast<std::uint32_t>(std::strtoul(std::string(name.begin(), name.end()).c_str() + 1, nullptr, 10));
            auto e = asRecord<TuiMacroSetDb>(l.baseMacroDb);
            setMacroSetName(e->MacroSetArrays[kStampSet], roundText(round));
            want.assign(reinterpret_cast<const std::uint8_t*>(e.get()), reinterpret_cast<const std::uint8_t*>(e.get() + 1));
            break;
        }
    }
    if (bytes != want) return v.fail(p.what + ": not one complete round (claims round " + std::to_string(round) + ")");
    v.rounds.insert(round);
}

// Leftover temporary files: hidden ".NAME.XXXXXX" beside their target, which no program reads.
// Anything else that was not there after the first round is a fault.
int scanFiles(const fs::path& dir, const Layout& l, Verdict& v) {
    // A hidden temporary is counted and not failed: a name longer than 8 that starts with '.' and
    // has a '.' seven from the end, e.g. ".p1.gpf.Ab3xYz". Any other file not seen after round 0
    // fails the verdict. The count is returned.
    int temps = 0;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        if (!e.is_regular_file()) continue;
        const std::string name = e.path().filename().string();
        if (l.knownFiles.count(e.path())) continue;
        // The store's -wal and -shm companions appear and vanish with SQLite's journaling, so
        // every name with this prefix is skipped.
        if (name.rfind("registry.sqlite3", 0) == 0) continue;  // -wal, -shm come and go
        if (name.size() > 8 && name[0] == '.' && name[name.size() - 7] == '.') {
            ++temps;
            continue;
        }
        v.fail("unexpected file " + e.path().string());
    }
    return temps;
}

// Writes a config.ini with only an options section, saves round 0 through a fresh TDM, then
// records every place and takes the baselines from storage as round 0 left them.
Layout prepare(const fs::path& dir) {
    std::ofstream(dir / "config.ini") << "[options]\n";
    Layout l;
    TDM dm(optionsFor(dir));
    TuiMacroSetClass macros;
    openMacros(macros, dm);
    saveRound(dm, macros, 0);
    l.key = dm.FOptionsFromConfigFile.ProfileRegFolder;
    RegistryStore& store = dm.Store();
    for (int s = 0; s < kProfileSlots; ++s) {
        TuiProfile& c = *dm.ProfileComponent(s);
        const std::string n = "Profile" + std::to_string(s + 1);
        l.places.push_back({n + " in the store", Place::ProfileValue, s, c.FileName(), {}});
        fs::path file = c.FilePath();
        file /= c.FileName();
        l.places.push_back({n + " mirror file", Place::ProfileFile, s, {}, file});
        auto base = std::make_unique<TMouseProfileInfo>();
        dm.ReadProfileInfo(*base, s);
        l.baseProfiles.push_back(std::move(base));
    }
    l.places.push_back({"all settings", Place::AllSettings, 0, dm.uiProfileAllSettingInfo.FileName(), {}});
    l.places.push_back({"settings group", Place::SettingGroup, 0, dm.uiProfileSettingGroup.FileName(), {}});
    l.places.push_back({"macro database", Place::MacroDb, 0, {}, dm.GetPersonalDocumentMacroDatabasePath()});
    l.baseAllSettings = *store.readBinary(l.key, dm.uiProfileAllSettingInfo.FileName());
    l.baseSettingGroup = *store.readBinary(l.key, dm.uiProfileSettingGroup.FileName());
    // The last place pushed above is the macro database, so this reads its file.
    l.baseMacroDb = readWholeFile(l.places.back().file);
    // Every regular file present now is known; scanFiles treats any later newcomer as a fault
    // unless it looks like a hidden temporary.
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file()) l.knownFiles.insert(e.path());
    return l;
}

}  // namespace

// A flag without a value, or any other argument, prints the usage and exits with 2.
int main(int argc, char** argv) {
    int kills = 50;
    unsigned seed = std::random_device{}();
    fs::path keep;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--kills" && i + 1 < argc) {
            kills = std::atoi(argv[++i]);
        } else if (a == "--seed" && i + 1 < argc) {
            seed = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
        } else if (a == "--keep" && i + 1 < argc) {
            keep = argv[++i];
        } else {
            std::cerr << "usage: crash_campaign [--kills N] [--seed S] [--keep DIR]\n";
            return 2;
        }
    }
    // A --keep folder is created if needed and left behind; otherwise mkdtemp fills in the X's of
    // the name in place and the folder is removed at the end.
    fs::path dir = keep;
    if (dir.empty()) {
        std::string t = (fs::temp_directory_path() / "orn-crash-XXXXXX").string();
        if (::mkdtemp(t.data()) == nullptr) return 2;
        dir = t;
    } else {
        fs::create_directories(dir);
    }

    // Round 1 is saved here to time one round. The kill delay is then drawn from 0 to three round
    // times, at least 1000 µs: with a 4 ms round a kill lands 0 to 12 ms after the fork.
    const auto t0 = std::chrono::steady_clock::now();
    const Layout layout = prepare(dir);
    // One round measured, to aim the kills inside rounds.
    const auto r0 = std::chrono::steady_clock::now();
    {
        TDM dm(optionsFor(dir));
        TuiMacroSetClass macros;
        openMacros(macros, dm);
        saveRound(dm, macros, 1);
    }
    const auto roundTime = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - r0);
    std::mt19937 rng(seed);
    std::uniform_int_distribution<long> delay(0, std::max<long>(1000, 3 * roundTime.count()));

    // `next` is the first round the next child writes; `lastDone` is the newest round known
    // finished, and round 1 was finished above.
    std::uint32_t next = 2, lastDone = 1;
    int torn = 0, lost = 0, faults = 0, midRound = 0, leftoverTemps = 0;  // temps: at the end
    long roundsDone = 0;
    // The child closes its read end and never returns. The parent closes the write end, so the
    // drain below sees end of file once the killed child is gone.
    for (int k = 1; k <= kills; ++k) {
        int fds[2];
        if (::pipe(fds) != 0) return 2;
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(fds[0]);
            child(dir, next, fds[1]);
        }
        ::close(fds[1]);
        std::this_thread::sleep_for(std::chrono::microseconds(delay(rng)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        // The round the child was in when it was killed.
        std::uint32_t working = next;
        // Each four-byte number read is one finished round; pipe writes this small are not split.
        // With next 10 and reports 10 and 11, lastDone becomes 11 and the round in progress was
        // 12.
        for (std::uint32_t r; ::read(fds[0], &r, sizeof r) == sizeof r;) {
            lastDone = r;
            working = r + 1;
            ++roundsDone;
        }
        ::close(fds[0]);

        Verdict v;
        // A child that exited by itself never stood under a kill, so its checks would prove
        // nothing.
        if (!WIFSIGNALED(status)) v.fail("the child ended by itself (status " + std::to_string(status) + ")");
        const std::string integrity = integrityCheck(dir / "registry.sqlite3");
        if (integrity != "ok") v.fail("integrity_check: " + integrity);
        try {
            RegistryStore store(dir / "registry.sqlite3");
            for (const Place& p : layout.places) checkPlace(layout, p, store, v);
        } catch (const std::exception& e) {
            v.fail(std::string("store: ") + e.what());
        }
        // Taken before the round-range check: faults found only from here on, an out-of-range
        // round or an unexpected file, are counted as lost and not as torn.
        const bool tornHere = !v.ok;
        // Every intact round must lie between the last finished round and the one in progress;
        // with lastDone 11 and working 12 a place holding round 10 is lost.
        for (std::uint32_t r : v.rounds)
            if (r < lastDone || r > working)
                v.fail("a value from round " + std::to_string(r) + " after round " + std::to_string(lastDone) +
                       " was finished, in round " + std::to_string(working));
        // Places from two rounds side by side are expected when a kill lands mid-round; this only
        // counts them.
        if (v.rounds.size() > 1) ++midRound;
        // Overwritten on every kill, so the summary reports the temporaries left after the last
        // kill.
        leftoverTemps = scanFiles(dir, layout, v);
        if (!v.ok) {
            ++faults;
            if (tornHere) ++torn; else ++lost;
            std::cerr << "kill " << k << ":\n";
            for (const auto& p : v.problems) std::cerr << "  " << p << "\n";
        }
        // The next child skips the killed round's number, so its records can never be taken for
        // that round's partial writes.
        next = working + 1;
        if (k % 100 == 0) std::cerr << k << " kills, " << faults << " faults\n";
    }
    // The round time is printed in whole milliseconds from its microsecond count.
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::cout << "kills: " << kills << "\nrounds completed: " << roundsDone << "\nkills that left values of two rounds side by side: "
              << midRound << "\ntorn or unreadable: " << torn << "\nlost (older than the last finished round): " << lost
              << "\nleftover hidden temporary files: " << leftoverTemps << "\nround time: " << roundTime.count() / 1000
              << " ms\nseed: " << seed << "\nseconds: " << secs << "\n";
    if (keep.empty()) {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // Exit status is 0 only when no kill produced a fault.
    return faults == 0 ? 0 : 1;
}
