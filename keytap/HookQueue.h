// The callbacks a process has installed and the events waiting for the thread that installed
// them. Shared by the X11 library and the scriptable one.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>

#include "keytap/KeytapApi.h"

namespace orn::keytap {

struct QueuedEvent {
    bool keyboard = true;
    std::uint32_t message = 0;
    TKBDLLHOOKSTRUCT key{};
    TMSLLHOOKSTRUCT mouse{};
    // What the capture side needs back when the event was not swallowed (an X keycode to
    // replay, 0 = nothing).
    std::uint32_t replayToken = 0;
    std::uint64_t generation = 0;  // stamped by post()
};

class HookQueue {
public:
    HookQueue();
    ~HookQueue();
    HookQueue(const HookQueue&) = delete;
    HookQueue& operator=(const HookQueue&) = delete;

    // Readable while events wait; -1 when no eventfd could be made.
    int eventFd() const { return fd_; }

    // A null callback removes the hook of that kind. Events queued for an earlier installation
    // are dropped at dispatch.
    void setKeyboard(KeytapCallback cb, void* context);
    void setMouse(KeytapCallback cb, void* context);
    bool keyboardInstalled() const;
    bool mouseInstalled() const;

    // Any thread. Events for a kind without a callback are dropped (returns false).
    bool post(QueuedEvent e);

    // On the enabling thread: runs the callbacks of every waiting event, then after(event,
    // delivered, blocked). Events whose hook went away meanwhile arrive undelivered and not
    // blocked.
    using After = std::function<void(const QueuedEvent&, bool delivered, bool blocked)>;
    void dispatch(const After& after);

private:
    struct Slot {
        KeytapCallback cb = nullptr;
        void* context = nullptr;
        std::uint64_t generation = 0;
    };
    void install(Slot& slot, KeytapCallback cb, void* context);

    mutable std::mutex mutex_;
    Slot keyboard_;
    Slot mouse_;
    std::uint64_t nextGeneration_ = 1;
    std::deque<QueuedEvent> waiting_;
    int fd_ = -1;
};

}  // namespace orn::keytap
