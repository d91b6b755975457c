#include "keytap/HookQueue.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>

namespace orn::keytap {

HookQueue::HookQueue() : fd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

HookQueue::~HookQueue() {
    if (fd_ >= 0) ::close(fd_);
}

std::vector<QueuedEvent> HookQueue::install(bool keyboard, KeytapCallback cb, void* context,
                                            bool observeOnly) {
    std::vector<QueuedEvent> taken;
    std::lock_guard lock(mutex_);
    Slot& slot = keyboard ? keyboard_ : mouse_;
    slot.cb = cb;
    slot.context = context;
    slot.observeOnly = observeOnly;
    slot.generation = nextGeneration_++;
    auto kept = std::stable_partition(waiting_.begin(), waiting_.end(),
                                      [&](const QueuedEvent& e) { return e.keyboard != keyboard; });
    taken.assign(kept, waiting_.end());
    waiting_.erase(kept, waiting_.end());
    return taken;
}

std::vector<QueuedEvent> HookQueue::setKeyboard(KeytapCallback cb, void* context, bool observeOnly) {
    return install(true, cb, context, observeOnly);
}

std::vector<QueuedEvent> HookQueue::setMouse(KeytapCallback cb, void* context) {
    return install(false, cb, context, true);
}

bool HookQueue::keyboardInstalled() const {
    std::lock_guard lock(mutex_);
    return keyboard_.cb != nullptr;
}

bool HookQueue::mouseInstalled() const {
    std::lock_guard lock(mutex_);
    return mouse_.cb != nullptr;
}

bool HookQueue::keyboardMaySwallow() const {
    std::lock_guard lock(mutex_);
    return keyboard_.cb != nullptr && !keyboard_.observeOnly;
}

bool HookQueue::post(QueuedEvent e) {
    {
        std::lock_guard lock(mutex_);
        const Slot& slot = e.keyboard ? keyboard_ : mouse_;
        if (slot.cb == nullptr) return false;
        e.generation = slot.generation;
        e.posted = Clock::now();
        waiting_.push_back(e);
    }
    if (fd_ >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] auto n = ::write(fd_, &one, sizeof one);
    }
    return true;
}

void HookQueue::dispatch(const After& after) {
    if (fd_ >= 0) {
        std::uint64_t count = 0;
        [[maybe_unused]] auto n = ::read(fd_, &count, sizeof count);
    }
    for (;;) {
        QueuedEvent e;
        Slot slot;
        {
            std::lock_guard lock(mutex_);
            if (waiting_.empty()) return;
            e = waiting_.front();
            waiting_.pop_front();
            slot = e.keyboard ? keyboard_ : mouse_;
        }
        bool blocked = false;
        // A callback may disable or re-enable hooks; the slot is read afresh for every event.
        const bool deliver = slot.cb != nullptr && slot.generation == e.generation;
        if (deliver) {
            if (e.keyboard) {
                currentModifiers_ = e.modifiers;
                slot.cb(slot.context, 0, e.message, &e.key, &blocked);
            } else {
                slot.cb(slot.context, 0, e.message, &e.mouse, &blocked);
            }
            // Only a grabbing keyboard hook can hold an event back; the others merely observe.
            if (!e.keyboard || slot.observeOnly) blocked = false;
        }
        if (after) after(e, deliver, blocked);
    }
}

std::optional<Clock::time_point> HookQueue::oldestReplayable() const {
    std::lock_guard lock(mutex_);
    for (const QueuedEvent& e : waiting_)
        if (e.replayToken != 0) return e.posted;
    return std::nullopt;
}

bool HookQueue::takeStale(Clock::time_point before, std::vector<QueuedEvent>& out) {
    std::lock_guard lock(mutex_);
    auto first = std::find_if(waiting_.begin(), waiting_.end(),
                              [](const QueuedEvent& e) { return e.replayToken != 0; });
    if (first == waiting_.end() || first->posted >= before) return false;
    auto kept = std::stable_partition(waiting_.begin(), waiting_.end(),
                                      [](const QueuedEvent& e) { return e.replayToken == 0; });
    out.assign(kept, waiting_.end());
    waiting_.erase(kept, waiting_.end());
    return true;
}

}  // namespace orn::keytap
