#include "common/input/HookLibrary.h"

#include <dlfcn.h>

#include <cstdio>
#include <map>
#include <mutex>

#include "common/storage/Paths.h"

namespace orn::HookLibrary {

namespace {

struct State {
    std::mutex mutex;
    void* handle = nullptr;
    int users = 0;
    THookExports exports;
    std::filesystem::path file;
    TErrorReporter reporter;
    std::map<TEventLoopLink*, int> watches;  // loop -> holders
    int fd = -1;
};

State& state() {
    static State s;
    return s;
}

void* openLibrary(const std::filesystem::path& file) {
    if (!file.empty()) return ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    // Beside the program in a build tree; an installed copy keeps it in its private library
    // folder, found from the executable first so that a prefix chosen at install time works.
    const std::filesystem::path program = programFolder();
    const std::filesystem::path folders[] = {program, (program / ORN_HOOK_LIBRARY_RELDIR).lexically_normal(),
                                             ORN_HOOK_LIBRARY_DIR};
    for (const std::filesystem::path& folder : folders)
        if (void* h = ::dlopen((folder / kHookLibraryName).c_str(), RTLD_NOW | RTLD_LOCAL)) return h;
    return ::dlopen(kHookLibraryName, RTLD_NOW | RTLD_LOCAL);
}

template <class Fn>
bool resolve(void* handle, const char* name, Fn& out) {
    out = reinterpret_cast<Fn>(::dlsym(handle, name));
    return out != nullptr;
}

bool resolveAll(void* h, THookExports& e) {
    return resolve(h, "EnableKeyboardHook", e.EnableKeyboardHook) &&
           resolve(h, "DisableKeyboardHook", e.DisableKeyboardHook) &&
           resolve(h, "EnableMouseHook", e.EnableMouseHook) &&
           resolve(h, "DisableMouseHook", e.DisableMouseHook) &&
           resolve(h, "KeytapEventFd", e.KeytapEventFd) &&
           resolve(h, "KeytapDispatch", e.KeytapDispatch) &&
           resolve(h, "KeytapHeldModifiers", e.KeytapHeldModifiers) &&
           resolve(h, "KeytapDesktopState", e.KeytapDesktopState);
}

}  // namespace

const THookExports* Acquire(THookState* outcome) {
    THookState ignored;
    THookState& result = outcome != nullptr ? *outcome : ignored;
    State& s = state();
    std::unique_lock lock(s.mutex);
    if (s.handle != nullptr) {
        ++s.users;
        result = THookState::Loaded;
        return &s.exports;
    }
    void* h = openLibrary(s.file);
    if (h == nullptr) {
        result = THookState::Missing;
        const std::string text = std::string(kHookLibraryName) + " can not be found!";
        TErrorReporter reporter = s.reporter;
        lock.unlock();  // the reporter may run a modal dialog
        if (reporter) reporter(text, "Error");
        else std::fprintf(stderr, "Error: %s\n", text.c_str());
        return nullptr;
    }
    THookExports e;
    // A library that cannot capture here (no X display, a Wayland session) counts as missing,
    // but says nothing.
    if (!resolveAll(h, e)) {
        result = THookState::MissingExport;
        ::dlclose(h);
        return nullptr;
    }
    const int fd = e.KeytapEventFd();
    if (fd < 0) {
        result = e.KeytapDesktopState() == KEYTAP_DESKTOP_WAYLAND ? THookState::WaylandSession
                                                                   : THookState::NoDisplay;
        ::dlclose(h);
        return nullptr;
    }
    result = THookState::Loaded;
    s.handle = h;
    s.exports = e;
    s.fd = fd;
    s.users = 1;
    return &s.exports;
}

void Release() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (s.users == 0 || --s.users > 0) return;
    for (auto& [loop, holders] : s.watches) loop->unwatchFd(s.fd);
    s.watches.clear();
    ::dlclose(s.handle);
    s.handle = nullptr;
    s.exports = THookExports{};
    s.fd = -1;
}

void WatchEvents(TEventLoopLink& loop) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (s.handle == nullptr || s.fd < 0) return;
    if (s.watches[&loop]++ == 0) {
        const KeytapDispatchFn dispatch = s.exports.KeytapDispatch;
        loop.watchFd(s.fd, [dispatch] { dispatch(); });
    }
}

void UnwatchEvents(TEventLoopLink& loop) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    auto it = s.watches.find(&loop);
    if (it == s.watches.end()) return;
    if (--it->second == 0) {
        loop.unwatchFd(s.fd);
        s.watches.erase(it);
    }
}

void SetLibraryFile(std::filesystem::path file) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.file = std::move(file);
}

void SetErrorReporter(TErrorReporter reporter) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.reporter = std::move(reporter);
}

}  // namespace orn::HookLibrary
