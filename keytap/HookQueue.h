// The callbacks a process has installed and the events waiting for the thread that installed
// them. Shared by the X11 library and the scriptable one, so both treat swallowing alike.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "keytap/KeytapApi.h"

namespace orn::keytap {

using Clock = std::chrono::steady_clock;

struct QueuedEvent {
    bool keyboard = true;
    std::uint32_t message = 0;
    TKBDLLHOOKSTRUCT key{};
    TMSLLHOOKSTRUCT mouse{};
    // What the capture side needs back when the event was not swallowed (an X keycode to
    // replay, 0 = nothing).
    std::uint32_t replayToken = 0;
    std::uint32_t modifiers = 0;   // KEYTAP_MOD_* held when the event happened
    std::uint64_t generation = 0;  // stamped by post()
    Clock::time_point posted{};    // stamped by post()
};

class HookQueue {
public:
    HookQueue();
    ~HookQueue();
    HookQueue(const HookQueue&) = delete;
    HookQueue& operator=(const HookQueue&) = delete;

    // Readable while events wait; -1 when no eventfd could be made.
    int eventFd() const { return fd_; }

    // A null callback removes the hook of that kind. The events still waiting for the hook that
    // is replaced or removed are taken out at once and returned, so that none is handed to a
    // later hook or replayed long after.
    std::vector<QueuedEvent> setKeyboard(KeytapCallback cb, void* context, bool observeOnly = false);
    std::vector<QueuedEvent> setMouse(KeytapCallback cb, void* context);
    bool keyboardInstalled() const;
    bool mouseInstalled() const;
    // A keyboard callback is installed that may swallow keys.
    bool keyboardMaySwallow() const;

    // Any thread. Events for a kind without a callback are dropped (returns false).
    bool post(QueuedEvent e);

    // On the enabling thread: runs the callbacks of every waiting event, then after(event,
    // delivered, blocked). Mouse events and those of an observing hook are never blocked.
    using After = std::function<void(const QueuedEvent&, bool delivered, bool blocked)>;
    void dispatch(const After& after);
    // The modifiers of the keyboard event dispatched last (during its callback: of that event).
    std::uint32_t currentModifiers() const { return currentModifiers_; }

    // When the oldest waiting event with a replay token was posted.
    std::optional<Clock::time_point> oldestReplayable() const;
    // If a waiting event with a replay token was posted before `before`, takes every waiting
    // event with a replay token out (in order) into `out` and returns true.
    bool takeStale(Clock::time_point before, std::vector<QueuedEvent>& out);

private:
    struct Slot {
        KeytapCallback cb = nullptr;
        void* context = nullptr;
        bool observeOnly = false;
        std::uint64_t generation = 0;
    };
    std::vector<QueuedEvent> install(bool keyboard, KeytapCallback cb, void* context,
                                     bool observeOnly);

    mutable std::mutex mutex_;
    Slot keyboard_;
    Slot mouse_;
    std::uint64_t nextGeneration_ = 1;
    std::deque<QueuedEvent> waiting_;
    std::uint32_t currentModifiers_ = 0;
    int fd_ = -1;
};

}  // namespace orn::keytap
