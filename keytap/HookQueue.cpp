#include "keytap/HookQueue.h"

#include <sys/eventfd.h>
#include <unistd.h>

namespace orn::keytap {

HookQueue::HookQueue() : fd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

HookQueue::~HookQueue() {
    if (fd_ >= 0) ::close(fd_);
}

void HookQueue::install(Slot& slot, KeytapCallback cb, void* context) {
    std::lock_guard lock(mutex_);
    slot.cb = cb;
    slot.context = context;
    slot.generation = nextGeneration_++;
}

void HookQueue::setKeyboard(KeytapCallback cb, void* context) { install(keyboard_, cb, context); }
void HookQueue::setMouse(KeytapCallback cb, void* context) { install(mouse_, cb, context); }

bool HookQueue::keyboardInstalled() const {
    std::lock_guard lock(mutex_);
    return keyboard_.cb != nullptr;
}

bool HookQueue::mouseInstalled() const {
    std::lock_guard lock(mutex_);
    return mouse_.cb != nullptr;
}

bool HookQueue::post(QueuedEvent e) {
    {
        std::lock_guard lock(mutex_);
        const Slot& slot = e.keyboard ? keyboard_ : mouse_;
        if (slot.cb == nullptr) return false;
        e.generation = slot.generation;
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
            if (e.keyboard) slot.cb(slot.context, 0, e.message, &e.key, &blocked);
            else slot.cb(slot.context, 0, e.message, &e.mouse, &blocked);
        }
        if (after) after(e, deliver, blocked);
    }
}

}  // namespace orn::keytap
