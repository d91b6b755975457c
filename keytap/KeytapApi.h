// The hook library's binary interface, shared by libkeytap.so, its scriptable twin and the
// component that loads them. Records keep the layouts of the low-level hook records they mirror.
#pragma once

#include <cstdint>

namespace orn {

// One keyboard event. flags: bit 0 extended key, bit 4 injected, bit 7 release.
struct TKBDLLHOOKSTRUCT {
    std::uint32_t vkCode;
    std::uint32_t scanCode;
    std::uint32_t flags;
    std::uint32_t time;  // milliseconds of the event clock
    std::uint32_t dwExtraInfo;
};
static_assert(sizeof(TKBDLLHOOKSTRUCT) == 20);

// One mouse event. mouseData high word: signed wheel delta (wheel) or X button 1/2 (X button).
// flags: bit 0 injected.
struct TMSLLHOOKSTRUCT {
    std::int32_t x;
    std::int32_t y;
    std::uint32_t mouseData;
    std::uint32_t flags;
    std::uint32_t time;
    std::uint32_t dwExtraInfo;
};
static_assert(sizeof(TMSLLHOOKSTRUCT) == 24);

constexpr std::uint32_t LLKHF_EXTENDED = 0x01;
constexpr std::uint32_t LLKHF_INJECTED = 0x10;
constexpr std::uint32_t LLKHF_UP = 0x80;
constexpr std::uint32_t LLMHF_INJECTED = 0x01;

constexpr std::uint32_t WM_KEYDOWN = 0x100;
constexpr std::uint32_t WM_KEYUP = 0x101;
constexpr std::uint32_t WM_MOUSEMOVE = 0x200;
constexpr std::uint32_t WM_LBUTTONDOWN = 0x201;
constexpr std::uint32_t WM_LBUTTONUP = 0x202;
constexpr std::uint32_t WM_RBUTTONDOWN = 0x204;
constexpr std::uint32_t WM_RBUTTONUP = 0x205;
constexpr std::uint32_t WM_MBUTTONDOWN = 0x207;
constexpr std::uint32_t WM_MBUTTONUP = 0x208;
constexpr std::uint32_t WM_MOUSEWHEEL = 0x20A;
constexpr std::uint32_t WM_XBUTTONDOWN = 0x20B;
constexpr std::uint32_t WM_XBUTTONUP = 0x20C;
constexpr std::uint32_t WM_MOUSEHWHEEL = 0x20E;

constexpr int kWheelDelta = 120;

}  // namespace orn

extern "C" {

// context: what the enabler passed; code 0 = an event to process; message: the mouse message
// (WM_KEYDOWN/WM_KEYUP for keys); record: TKBDLLHOOKSTRUCT or TMSLLHOOKSTRUCT; *blocked starts
// false, set it to true to swallow the event.
typedef void (*KeytapCallback)(void* context, std::int32_t code, std::uint32_t message,
                               void* record, bool* blocked);

// Returns 1 when the hook is installed, 0 when it cannot be (no display). flags: pass 0.
typedef std::int32_t (*KeytapEnableFn)(KeytapCallback callback, void* context, std::int32_t flags);
typedef void (*KeytapDisableFn)(void);
// Event-loop integration. The descriptor becomes readable while callbacks wait; the host then
// calls KeytapDispatch on the thread that enabled the hook, which runs them there. -1 means the
// library cannot capture on this desktop.
typedef int (*KeytapEventFdFn)(void);
typedef void (*KeytapDispatchFn)(void);

}

#define KEYTAP_EXPORT extern "C" __attribute__((visibility("default")))
