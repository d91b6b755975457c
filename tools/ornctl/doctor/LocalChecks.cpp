// doctor: the hook library and its mode, the store and the profile folder.
#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/input/HookLibrary.h"
#include "common/storage/DMUnit.h"
#include "common/storage/RegistryStore.h"
#include "common/desktop/SessionProcess.h"
#include "tools/ornctl/doctor/DoctorCheck.h"

namespace orn::ornctl {
namespace {

namespace fs = std::filesystem;

// Running monitors, and whether each has the hook library mapped.
std::vector<std::pair<int, bool>> runningMonitors() {
    // Entries of /proc whose names are all digits are processes. ec keeps an unreadable /proc from
    // throwing; the list is then empty.
    std::vector<std::pair<int, bool>> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator("/proc", ec)) {
        const std::string pid = e.path().filename();
        if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream comm(e.path() / "comm");
        std::string name;
        // A process that exits during the scan fails the getline and is skipped. Only processes
        // named exactly OrnMon in this session are kept.
        if (!std::getline(comm, name) || name != "OrnMon" || !InThisSession(std::stoi(pid))) continue;
        std::ifstream maps(e.path() / "maps");
        bool hooked = false;
        // A process counts as hooked when any line of its memory map names the hook library.
        for (std::string line; std::getline(maps, line);)
            if (line.find(kHookLibraryName) != std::string::npos) hooked = true;
        out.emplace_back(std::stoi(pid), hooked);
    }
    return out;
}

std::vector<DoctorFinding> hookLibrary() {
    std::string reported;
    // The reporter keeps the last error text so that a Missing state can say why the library was
    // not found. The second argument is ignored.
    HookLibrary::SetErrorReporter([&](const std::string& text, const std::string&) { reported = text; });
    THookState state = THookState::Missing;
    // Acquire sets state. The returned exports are used only in the Loaded case.
    const THookExports* e = HookLibrary::Acquire(&state);
    std::vector<DoctorFinding> out;
    switch (state) {
    case THookState::Loaded: {
        Dl_info info{};
        // dladdr on an exported function gives the file the library was loaded from. Without an
        // answer, the bare library name is shown.
        const std::string file =
            ::dladdr(reinterpret_cast<void*>(e->EnableKeyboardHook), &info) && info.dli_fname ? info.dli_fname : kHookLibraryName;
        // The library is released once its file name is known, before the finding is built.
        HookLibrary::Release();
        out.push_back(Fine("loads (" + file + "); it captures keys and buttons on the X11 desktop"));
        break;
    }
    case THookState::WaylandSession:
        out.push_back(Fine("loads; Wayland session: keys are captured in the programs' own windows only (macro "
                           "recording and key capture work there)"));
        break;
    case THookState::NoDisplay:
        out.push_back(Problem("loads, but no X server with XInput 2.1 answers, so nothing is captured",
                              "run inside an X11 or Wayland desktop session"));
        break;
    case THookState::Missing:
        out.push_back(Problem(reported.empty() ? std::string(kHookLibraryName) + " can not be found!" : reported,
                              "reinstall the package orn-mouse (it keeps the library in its private folder)"));
        break;
    case THookState::MissingExport:
        out.push_back(Problem(std::string(kHookLibraryName) + " is another version: a function is missing",
                              "reinstall the package orn-mouse"));
        break;
    }
    // Each OrnMon in this session adds a fine finding after the library's own result, whether or
    // not it has the library mapped.
    for (const auto& [pid, hooked] : runningMonitors())
        out.push_back(Fine("OrnMon (pid " + std::to_string(pid) + ") runs " +
                           (hooked ? "with the hook library loaded" : "without the hook library")));
    return out;
}

// Readable and writable by this user; for a folder, also searchable.
std::optional<DoctorFinding> access(const fs::path& p, bool folder, const std::string& what) {
    // Folders also need search permission (X_OK) so their entries can be reached; for example, a
    // folder with mode 0600 fails.
    const int mode = R_OK | W_OK | (folder ? X_OK : 0);
    // Nothing is returned when access passes, so callers collect only failures.
    if (::access(p.c_str(), mode) == 0) return std::nullopt;
    return Problem(what + " " + p.string() + " is not " + (folder ? "readable, writable and searchable" : "readable and writable") +
                       " by this user",
                   "give this user access (e.g. chown -R $USER " + p.string() + ")");
}

std::vector<DoctorFinding> storage() {
    std::vector<DoctorFinding> out;
    const fs::path store = RegistryStore::defaultPath();
    try {
        std::vector<std::string> warnings;
        TDMOptions o;
        o.warn = [&](const std::string& w) { warnings.push_back(w); };
        TDM dm(o);
        // Constructing the TDM can throw. Any exception in this block becomes a single problem
        // about the store, replacing the per-path findings.
        const fs::path profiles = dm.GetPersonalDocumentProfilePath();
        bool fine = true;
        // All three paths are checked, so every failing one is reported, not just the first.
        for (auto problem : {access(store, false, "the store"), access(store.parent_path(), true, "the store's folder"),
                             access(profiles, true, "the profile folder")})
            if (problem) {
                out.push_back(*problem);
                fine = false;
            }
        // Each warning the TDM gave is its own problem. Warnings do not clear fine.
        for (const auto& w : warnings) out.push_back(Problem(w, "save the profiles again in the configuration program"));
        // The summary appears only when all three access checks pass, even if warnings were
        // reported.
        if (fine) out.push_back(Fine("the store " + store.string() + " and the profile folder " + profiles.string() +
                                     " are readable and writable"));
    } catch (const std::exception& e) {
        out.push_back(Problem(std::string("the store ") + store.string() + " cannot be used: " + e.what(),
                              "check the file and its folder belong to this user; a damaged store can be moved "
                              "aside (the programs then start from the factory settings)"));
    }
    return out;
}

// Orders 70 and 80 put these after the key combinations and pointer settings checks at 60.
const RegisterDoctorChecks kLocalChecks{
    {70, "hook library", hookLibrary},
    {80, "files", storage},
};

}  // namespace
}  // namespace orn::ornctl
