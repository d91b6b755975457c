/*
 * Keeps the monitor's list of watcher endpoints. A watch request first drops any entry for the
 * sender's process id; a start then looks up that process's endpoint in the folder and records it.
 * Each published event is posted to every recorded endpoint, and any endpoint that refuses the
 * post is removed in the same pass.
 */
#include "common/ui/messaging/MouseEventWatchers.h"

#include <algorithm>

#include "common/ui/messaging/EndpointFolder.h"

namespace orn {

namespace {
// A monitor serves a handful of scripts at most; the bound keeps a runaway client from growing it.
constexpr std::size_t kMaxWatchers = 32;
}  // namespace

std::string WatcherClassName(std::int64_t pid) { return "OrnctlWatch-" + std::to_string(pid); }

MouseEventWatchers::MouseEventWatchers(std::filesystem::path folder)
    : folder_(folder.empty() ? defaultEndpointFolder() : std::move(folder)) {}

std::int64_t MouseEventWatchers::handle(const WindowMessage& m) {
    // Removing first means a repeated start replaces the old entry instead of adding a second one,
    // and lParam 0 needs no other handling.
    std::erase_if(watchers_, [&](const Watcher& w) { return w.pid == m.wParam; });
    if (m.lParam == 0) return 0;
    if (watchers_.size() >= kMaxWatchers) return 0;
    const auto address = findWindow(WatcherClassName(m.wParam), "", folder_);
    if (!address) return 0;
    watchers_.push_back({m.wParam, *address});
    return 1;
}

void MouseEventWatchers::publish(MouseEventKind kind, std::int64_t value) {
    std::erase_if(watchers_, [&](const Watcher& w) {
        return !postMessage(w.address, {kMsgMouseEvent, static_cast<std::int64_t>(kind), value});
    });
}

}  // namespace orn
