// Scriptable twin of libkeytap.so for tests: the same exports, and events come from the test
// (with the times it chooses) instead of the desktop.
#include <atomic>
#include <mutex>

#include "keytap/HookQueue.h"
#include "keytap/KeytapApi.h"

namespace {

orn::keytap::HookQueue& queue() {
    static orn::keytap::HookQueue q;
    return q;
}

std::atomic<int> gDesktop{KEYTAP_DESKTOP_X11};
std::atomic<int> gEnableCalls{0};
std::atomic<int> gLastBlocked{-1};
std::atomic<int> gDelivered{0};
// The desktop's key state by virtual-key code: every scripted key changes it, hooked or not.
std::mutex gKeysMutex;
bool gKeyDown[256] = {};

std::uint32_t heldModifiers() {
    std::uint32_t mods = 0;
    for (std::uint32_t vk = 0; vk < 256; ++vk)
        if (gKeyDown[vk]) mods |= orn::KeytapModifierBit(vk);
    return mods;
}

std::int32_t enable(bool keyboard, KeytapCallback cb, void* context, std::int32_t flags) {
    ++gEnableCalls;
    if (gDesktop != KEYTAP_DESKTOP_X11 || cb == nullptr) return 0;
    if (keyboard) queue().setKeyboard(cb, context, (flags & KEYTAP_OBSERVE_ONLY) != 0);
    else queue().setMouse(cb, context);
    return 1;
}

}  // namespace

KEYTAP_EXPORT std::int32_t EnableKeyboardHook(KeytapCallback cb, void* context, std::int32_t flags) {
    return enable(true, cb, context, flags);
}
KEYTAP_EXPORT void DisableKeyboardHook() { queue().setKeyboard(nullptr, nullptr); }
KEYTAP_EXPORT std::int32_t EnableMouseHook(KeytapCallback cb, void* context, std::int32_t flags) {
    return enable(false, cb, context, flags);
}
KEYTAP_EXPORT void DisableMouseHook() { queue().setMouse(nullptr, nullptr); }
KEYTAP_EXPORT int KeytapEventFd() {
    return gDesktop != KEYTAP_DESKTOP_X11 ? -1 : queue().eventFd();
}
KEYTAP_EXPORT void KeytapDispatch() {
    queue().dispatch([](const orn::keytap::QueuedEvent&, bool delivered, bool blocked) {
        if (!delivered) return;
        gLastBlocked = blocked ? 1 : 0;
        ++gDelivered;
    });
}

KEYTAP_EXPORT std::uint32_t KeytapHeldModifiers() { return queue().currentModifiers(); }
KEYTAP_EXPORT std::int32_t KeytapDesktopState() { return gDesktop; }

// --- script side -------------------------------------------------------------------------

// 0: a desktop it captures; KEYTAP_DESKTOP_NO_DISPLAY or KEYTAP_DESKTOP_WAYLAND: one it cannot
// (EventFd -1, enabling fails, KeytapDesktopState says why).
KEYTAP_EXPORT void KeytapScriptSetUnavailable(int desktopState) { gDesktop = desktopState; }

// A key event on the desktop: it changes the key state, and is queued for the keyboard hook;
// returns 0 when no keyboard hook is installed.
KEYTAP_EXPORT int KeytapScriptKey(std::uint32_t vk, std::uint32_t scan, std::uint32_t flags,
                                  std::uint32_t time) {
    orn::keytap::QueuedEvent e;
    e.keyboard = true;
    e.message = (flags & orn::LLKHF_UP) ? orn::WM_KEYUP : orn::WM_KEYDOWN;
    e.key = {vk, scan, flags, time, 0};
    {
        std::lock_guard lock(gKeysMutex);
        gKeyDown[vk & 0xFF] = (flags & orn::LLKHF_UP) == 0;
        e.modifiers = heldModifiers();
    }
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

// Every key up again, as on a desktop nobody touches.
KEYTAP_EXPORT void KeytapScriptReleaseAll() {
    std::lock_guard lock(gKeysMutex);
    for (bool& down : gKeyDown) down = false;
}

// 1 / 0: whether the last delivered event was swallowed; -1 before any delivery.
KEYTAP_EXPORT int KeytapScriptLastBlocked() { return gLastBlocked; }
// Events that reached a callback, and calls of the two enable functions, since load.
KEYTAP_EXPORT int KeytapScriptDelivered() { return gDelivered; }
KEYTAP_EXPORT int KeytapScriptEnableCalls() { return gEnableCalls; }
// Bit 0: a keyboard hook is installed; bit 1: a mouse hook; bit 2: the keyboard hook may
// swallow (where the X11 library grabs the keyboards).
KEYTAP_EXPORT int KeytapScriptInstalled() {
    return (queue().keyboardInstalled() ? 1 : 0) | (queue().mouseInstalled() ? 2 : 0) |
           (queue().keyboardMaySwallow() ? 4 : 0);
}
