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

// Bits of KeytapHeldModifiers: the left and right modifier keys held down.
constexpr std::uint32_t KEYTAP_MOD_LSHIFT = 0x01;
constexpr std::uint32_t KEYTAP_MOD_RSHIFT = 0x02;
constexpr std::uint32_t KEYTAP_MOD_LCONTROL = 0x04;
constexpr std::uint32_t KEYTAP_MOD_RCONTROL = 0x08;
constexpr std::uint32_t KEYTAP_MOD_LMENU = 0x10;
constexpr std::uint32_t KEYTAP_MOD_RMENU = 0x20;
constexpr std::uint32_t KEYTAP_MOD_LWIN = 0x40;
constexpr std::uint32_t KEYTAP_MOD_RWIN = 0x80;

// The modifier bit of a virtual-key code (VK_LSHIFT..VK_RMENU, VK_LWIN, VK_RWIN), else 0.
constexpr std::uint32_t KeytapModifierBit(std::uint32_t vk) {
    if (vk >= 0xA0 && vk <= 0xA5) return 1u << (vk - 0xA0);
    if (vk == 0x5B) return KEYTAP_MOD_LWIN;
    if (vk == 0x5C) return KEYTAP_MOD_RWIN;
    return 0;
}

}  // namespace orn

extern "C" {

// context: what the enabler passed; code 0 = an event to process; message: the mouse message
// (WM_KEYDOWN/WM_KEYUP for keys); record: TKBDLLHOOKSTRUCT or TMSLLHOOKSTRUCT; *blocked starts
// false, set it to true to swallow the event.
typedef void (*KeytapCallback)(void* context, std::int32_t code, std::uint32_t message,
                               void* record, bool* blocked);

// Returns 1 when the hook is installed, 0 when it cannot be (no display). flags: 0, or
// KEYTAP_OBSERVE_ONLY for a keyboard callback that never swallows: the library then leaves the
// keyboards ungrabbed, so a host that stops dispatching cannot hold up the desktop's keys, and
// *blocked is ignored.
//
// A keyboard hook that may swallow grabs the keyboards; each key then reaches the desktop only
// once the host has dispatched it and left *blocked false. A host that has not dispatched a
// grabbed key within kKeytapDispatchBoundMs loses the grab: the library passes the waiting keys
// on by itself and grabs again once the host dispatches again.
//
// Mouse events are only observed, never swallowed: *blocked is ignored for them.
typedef std::int32_t (*KeytapEnableFn)(KeytapCallback callback, void* context, std::int32_t flags);
typedef void (*KeytapDisableFn)(void);
// Event-loop integration. The descriptor becomes readable while callbacks wait; the host then
// calls KeytapDispatch on the thread that enabled the hook, which runs them there. -1 means the
// library cannot capture on this desktop.
typedef int (*KeytapEventFdFn)(void);
typedef void (*KeytapDispatchFn)(void);
// Inside a keyboard callback: the modifier keys (KEYTAP_MOD_*) held on the desktop when the key
// event happened, taken from the server's key state, not from events the host happened to see.
typedef std::uint32_t (*KeytapHeldModifiersFn)(void);
// Whether this desktop can be captured: KEYTAP_DESKTOP_X11, or why not.
typedef std::int32_t (*KeytapDesktopFn)(void);

}

constexpr std::int32_t KEYTAP_OBSERVE_ONLY = 1;
constexpr int kKeytapDispatchBoundMs = 250;

constexpr std::int32_t KEYTAP_DESKTOP_X11 = 0;         // capturing works
constexpr std::int32_t KEYTAP_DESKTOP_NO_DISPLAY = 1;  // no X server with XInput 2.1 answers
// The X server is XWayland: it sees keys only while its own windows have focus, so the programs
// take their in-window path instead.
constexpr std::int32_t KEYTAP_DESKTOP_WAYLAND = 2;

#define KEYTAP_EXPORT extern "C" __attribute__((visibility("default")))
