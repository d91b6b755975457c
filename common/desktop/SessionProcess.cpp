/*
 * Decides whether a process belongs to the caller's graphical session. It compares the variables
 * in /proc/PID/environ with this process's own XDG_SESSION_ID, WAYLAND_DISPLAY, XDG_RUNTIME_DIR
 * and DISPLAY. InThisSession first checks that the /proc entry is owned by the real user id, then
 * passes both environments to InSession.
 */
#include "common/desktop/SessionProcess.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace orn {

namespace {
std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

std::string valueOf(const std::map<std::string, std::string>& e, const char* name) {
    const auto it = e.find(name);
    return it == e.end() ? std::string() : it->second;
}
}  // namespace

SessionIdentity SessionIdentity::FromProcess() {
    return {env("XDG_SESSION_ID"), env("WAYLAND_DISPLAY"), env("XDG_RUNTIME_DIR"), env("DISPLAY")};
}

std::map<std::string, std::string> ProcessEnvironment(pid_t pid) {
    std::map<std::string, std::string> out;
    std::ifstream in("/proc/" + std::to_string(pid) + "/environ", std::ios::binary);
    // Reads the whole NUL-separated block. An unreadable file gives empty text and so an empty
    // map.
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    std::size_t at = 0;
    while (at < text.size()) {
        // The last entry may lack its NUL; min maps npos to the end so that entry is still parsed.
        // Entries without '=' or with an empty name are skipped, and emplace keeps the first of
        // duplicate names.
        const std::size_t end = std::min(text.find('\0', at), text.size());
        const std::string entry = text.substr(at, end - at);
        if (const auto eq = entry.find('='); eq != std::string::npos && eq > 0)
            out.emplace(entry.substr(0, eq), entry.substr(eq + 1));
        at = end + 1;
    }
    return out;
}

bool InSession(const std::map<std::string, std::string>& e, const SessionIdentity& s) {
    const std::string theirSession = valueOf(e, "XDG_SESSION_ID");
    // Differing session ids rule a process out. A missing id on either side decides nothing, and
    // the display checks follow.
    if (!s.sessionId.empty() && !theirSession.empty() && theirSession != s.sessionId) return false;
    // A Wayland match also needs the same runtime folder. Failing that, an equal non-empty DISPLAY
    // is enough.
    if (!s.wayland.empty() && valueOf(e, "WAYLAND_DISPLAY") == s.wayland && valueOf(e, "XDG_RUNTIME_DIR") == s.runtimeDir)
        return true;
    return !s.display.empty() && valueOf(e, "DISPLAY") == s.display;
}

bool InThisSession(pid_t pid) {
    struct stat st {};
    // /proc/PID belongs to the process's user.
    if (::stat(("/proc/" + std::to_string(pid)).c_str(), &st) != 0 || st.st_uid != ::getuid()) return false;
    return InSession(ProcessEnvironment(pid), SessionIdentity::FromProcess());
}

}  // namespace orn
