// The mouse's events passed on to the programs that watch them (ornctl watch). The monitor stays
// the only reader of the mouse's input reports; a watcher opens an endpoint of its own, named
// after its process id, and asks the monitor to post it every event until it says it is done.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "common/ui/messaging/WindowChannel.h"

namespace orn {

// Watcher -> monitor, sent: wParam = the watcher's process id, lParam 1 to start, 0 to end. The
// reply is 1 when the monitor found the watcher's endpoint (start) or 0.
inline constexpr std::uint32_t kMsgWatchMouseEvents = 0x1B90;
// Monitor -> watcher, posted: wParam = the kind, lParam = its value.
inline constexpr std::uint32_t kMsgMouseEvent = 0x1B91;

enum class MouseEventKind : std::int64_t {
    ProfileChanged = 1,  // the mouse's profile button; value = profile 0..4
    ButtonPressed = 2,   // a button that reports to the PC; value = its key index 0..23
    MuteToggled = 3,     // the microphone mute toggled by that button; value = its key index
};

// "OrnctlWatch-<pid>": the class of a watcher's endpoint.
std::string WatcherClassName(std::int64_t pid);

// The monitor's list of watchers. Single-threaded, on the monitor's thread.
class MouseEventWatchers {
public:
    explicit MouseEventWatchers(std::filesystem::path folder = {});  // empty: the default folder
    // Handles kMsgWatchMouseEvents; the result is the reply.
    std::int64_t handle(const WindowMessage& message);
    // Posts the event to every watcher; a watcher whose endpoint is gone is dropped.
    void publish(MouseEventKind kind, std::int64_t value);
    std::size_t size() const { return watchers_.size(); }

private:
    struct Watcher {
        std::int64_t pid;
        WindowAddress address;
    };
    std::filesystem::path folder_;
    std::vector<Watcher> watchers_;
};

}  // namespace orn
