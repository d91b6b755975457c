// Scriptable twin of libkeytap.so for tests: the same exports, and events come from the test
// (with the times it chooses) instead of the desktop.
#include <atomic>

#include "keytap/HookQueue.h"
#include "keytap/KeytapApi.h"

namespace {

orn::keytap::HookQueue& queue() {
    static orn::keytap::HookQueue q;
    return q;
}

std::atomic<bool> gUnavailable{false};
std::atomic<int> gEnableCalls{0};
std::atomic<int> gLastBlocked{-1};
std::atomic<int> gDelivered{0};

std::int32_t enable(bool keyboard, KeytapCallback cb, void* context) {
    ++gEnableCalls;
    if (gUnavailable || cb == nullptr) return 0;
    if (keyboard) queue().setKeyboard(cb, context);
    else queue().setMouse(cb, context);
    return 1;
}

}  // namespace

KEYTAP_EXPORT std::int32_t EnableKeyboardHook(KeytapCallback cb, void* context, std::int32_t) {
    return enable(true, cb, context);
}
KEYTAP_EXPORT void DisableKeyboardHook() { queue().setKeyboard(nullptr, nullptr); }
KEYTAP_EXPORT std::int32_t EnableMouseHook(KeytapCallback cb, void* context, std::int32_t) {
    return enable(false, cb, context);
}
KEYTAP_EXPORT void DisableMouseHook() { queue().setMouse(nullptr, nullptr); }
KEYTAP_EXPORT int KeytapEventFd() { return gUnavailable ? -1 : queue().eventFd(); }
KEYTAP_EXPORT void KeytapDispatch() {
    queue().dispatch([](const orn::keytap::QueuedEvent&, bool delivered, bool blocked) {
        if (!delivered) return;
        gLastBlocked = blocked ? 1 : 0;
        ++gDelivered;
    });
}

// --- script side -------------------------------------------------------------------------

// Makes the library behave as on a desktop it cannot capture (EventFd -1, enabling fails).
KEYTAP_EXPORT void KeytapScriptSetUnavailable(int unavailable) { gUnavailable = unavailable != 0; }

// Queues a keyboard event; returns 0 when no keyboard hook is installed.
KEYTAP_EXPORT int KeytapScriptKey(std::uint32_t vk, std::uint32_t scan, std::uint32_t flags,
                                  std::uint32_t time) {
    orn::keytap::QueuedEvent e;
    e.keyboard = true;
    e.message = (flags & orn::LLKHF_UP) ? orn::WM_KEYUP : orn::WM_KEYDOWN;
    e.key = {vk, scan, flags, time, 0};
    return queue().post(e) ? 1 : 0;
}

// Queues a mouse event; returns 0 when no mouse hook is installed.
KEYTAP_EXPORT int KeytapScriptMouse(std::uint32_t message, std::int32_t x, std::int32_t y,
                                    std::uint32_t mouseData, std::uint32_t flags,
                                    std::uint32_t time) {
    orn::keytap::QueuedEvent e;
    e.keyboard = false;
    e.message = message;
    e.mouse = {x, y, mouseData, flags, time, 0};
    return queue().post(e) ? 1 : 0;
}

// 1 / 0: whether the last delivered event was swallowed; -1 before any delivery.
KEYTAP_EXPORT int KeytapScriptLastBlocked() { return gLastBlocked; }
// Events that reached a callback, and calls of the two enable functions, since load.
KEYTAP_EXPORT int KeytapScriptDelivered() { return gDelivered; }
KEYTAP_EXPORT int KeytapScriptEnableCalls() { return gEnableCalls; }
// Bit 0: a keyboard hook is installed; bit 1: a mouse hook.
KEYTAP_EXPORT int KeytapScriptInstalled() {
    return (queue().keyboardInstalled() ? 1 : 0) | (queue().mouseInstalled() ? 2 : 0);
}
