/*
 * Finds the folders the programs use on a Linux desktop (program, installation files, home,
 * configuration, documents and runtime) from environment variables, /proc/self/exe, the password
 * database and user-dirs.dirs. Each function falls back to a fixed default when its sources are
 * missing, so callers get a path rather than an error for missing settings.
 */
#include "common/storage/Paths.h"

#include "common/storage/AtomicFile.h"
#include "common/storage/StorageError.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstdint>
#include <sstream>
#include <vector>
#include <string>

namespace orn {

namespace fs = std::filesystem;

namespace {
// An unset variable and an empty one both give an empty string, so callers treat them alike.
std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// Expands "$HOME/..." and strips the quotes of a user-dirs.dirs value.
std::string expandUserDir(std::string v, const fs::path& home) {
    // Quotes are stripped only when they enclose the whole value, and substr(5) drops the five
    // characters of "$HOME": with home /home/u, "\"$HOME/Docs\"" becomes /home/u/Docs.
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    if (v.starts_with("$HOME")) v = home.string() + v.substr(5);
    return v;
}
}  // namespace

fs::path programFolder() {
    std::error_code ec;
    // Without /proc the link cannot be read, and the current working folder stands in.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::current_path() : exe.parent_path();
}

fs::path installationFile(std::string_view name) {
    const fs::path beside = programFolder() / name;
    std::error_code ec;
    // With the error-code overload, a check that fails counts as a missing file.
    if (fs::exists(beside, ec)) return beside;
    // An executable in /usr/bin gives /usr/share/orn/<name>.
    const fs::path shared = programFolder().parent_path() / "share" / "orn" / name;
    if (fs::exists(shared, ec)) return shared;
    // When neither exists, the caller gets the path beside the executable, so a later open names
    // that path.
    return beside;
}

fs::path homeFolder() {
    std::string h = env("HOME");
    // An empty HOME counts as unset.
    if (!h.empty()) return h;
    if (const passwd* pw = ::getpwuid(::getuid())) return pw->pw_dir;
    return "/";
}

fs::path configHome() {
    const std::string x = env("XDG_CONFIG_HOME");
    return x.empty() ? homeFolder() / ".config" : fs::path(x);
}

fs::path documentsFolder() {
    const fs::path home = homeFolder();
    std::string d = env("XDG_DOCUMENTS_DIR");
    // The environment variable wins, and the file is read only when it is empty.
    if (d.empty()) {
        // Never waited on: a FIFO or another odd file in its place counts as no file.
        std::vector<std::uint8_t> bytes;
        try {
            // The read is capped at 1 MiB; a failed read leaves the bytes empty, so the default
            // applies.
            bytes = readFilePrefix(configHome() / "user-dirs.dirs", 1 << 20);
        } catch (const StorageError&) {
        }
        std::istringstream in(std::string(bytes.begin(), bytes.end()));
        std::string line;
        while (std::getline(in, line)) {
            // 18 is the length of "XDG_DOCUMENTS_DIR=", and each matching line overwrites d, so
            // the last one wins.
            if (line.starts_with("XDG_DOCUMENTS_DIR=")) d = line.substr(18);
        }
    }
    // A value from the environment is unquoted and expanded the same way as one from the file.
    d = expandUserDir(d, home);
    return d.empty() ? home / "Documents" : fs::path(d);
}

fs::path runtimeFolder() {
    const std::string r = env("XDG_RUNTIME_DIR");
    if (!r.empty()) return r;
    // The uid keeps users apart; mkdir's result is not checked, so a folder that is already there
    // is returned with its mode as found.
    fs::path p = "/tmp/orn-runtime-" + std::to_string(::getuid());
    ::mkdir(p.c_str(), 0700);
    return p;
}

}  // namespace orn
