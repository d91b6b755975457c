// TuiHook: the mouse callbacks of its modes.
#include <algorithm>

#include "common/input/uiHook.h"

namespace orn {

namespace {

std::int16_t highWord(std::uint32_t v) { return static_cast<std::int16_t>(v >> 16); }

bool isRelease(std::uint32_t message) {
    return message == WM_LBUTTONUP || message == WM_RBUTTONUP || message == WM_MBUTTONUP ||
           message == WM_XBUTTONUP;
}

TMouseButtons buttonOf(std::uint32_t message, const TMSLLHOOKSTRUCT& m) {
    switch (message) {
    case WM_LBUTTONDOWN: case WM_LBUTTONUP: case WM_LBUTTONDOWN + 2: return LCLICK;
    case WM_RBUTTONDOWN: case WM_RBUTTONUP: case WM_RBUTTONDOWN + 2: return RCLICK;
    case WM_MBUTTONDOWN: case WM_MBUTTONUP: case WM_MBUTTONDOWN + 2: return MCLICK;
    case WM_XBUTTONDOWN: case WM_XBUTTONUP: case WM_XBUTTONDOWN + 2:
        switch (highWord(m.mouseData)) {
        case 1: return XCLICK4;
        case 2: return XCLICK5;
        default: return BUTTON_NONE;
        }
    case WM_MOUSEWHEEL: {
        const std::int16_t delta = highWord(m.mouseData);
        return delta > 0 ? WHEELUP : delta < 0 ? WHEELDOWN : BUTTON_NONE;
    }
    default: return BUTTON_NONE;
    }
}

std::int16_t exValueOf(std::uint32_t message, const TMSLLHOOKSTRUCT& m) {
    if (message == WM_MOUSEWHEEL) return highWord(m.mouseData);
    if (message >= WM_XBUTTONDOWN && message <= WM_XBUTTONDOWN + 2) return highWord(m.mouseData);
    return 0;
}

TuiHook& self(void* context) { return *static_cast<TuiHook*>(context); }
const TMSLLHOOKSTRUCT& mouseRecord(void* record) {
    return *static_cast<const TMSLLHOOKSTRUCT*>(record);
}

}  // namespace

void TuiHook::MouseMacroProc(void* ctx, std::int32_t, std::uint32_t message, void* rec, bool*) {
    self(ctx).mouseMacro(message, mouseRecord(rec));
}
void TuiHook::HookMouseProc(void* ctx, std::int32_t, std::uint32_t message, void* rec,
                            bool* blocked) {
    self(ctx).hookMouse(message, mouseRecord(rec), *blocked);
}

void TuiHook::mouseMacro(std::uint32_t message, const TMSLLHOOKSTRUCT& m) {
    if ((m.flags & LLMHF_INJECTED) || !OnRecordMouseMacroKey) return;
    const int state = isRelease(message) ? 0 : 1;
    const TMouseButtons button = buttonOf(message, m);
    const auto x = static_cast<std::int16_t>(m.x);
    const auto y = static_cast<std::int16_t>(m.y);

    if (FLastTimeMouseMacro != 0 && m.time >= FLastTimeMouseMacro) {
        const auto ms = static_cast<std::uint16_t>(
            std::min<std::uint32_t>(m.time - FLastTimeMouseMacro, 65535));
        TMOUSEMACROKEY delay;
        delay.nKeyType = 0;
        delay.nKeyState = 0;
        delay.MouseButton = BUTTON_NONE;
        delay.X = x;
        delay.Y = y;
        delay.TimeValue = ms;
        delay.Time = m.time;
        delay.MacroKeyString = std::to_string(ms);
        delay.MacroKeyStateString = "ms";
        appendMouseEntry(delay);
        OnRecordMouseMacroKey(0, BUTTON_NONE, 0, x, y, delay.Time, delay.MacroKeyString,
                              delay.MacroKeyStateString, FMouseMacroKeyList);
    }
    FLastTimeMouseMacro = m.time;  // an older event only moves the mark back

    if (button == BUTTON_NONE) return;
    TMOUSEMACROKEY entry;
    entry.nKeyType = 1;
    entry.nKeyState = static_cast<std::uint16_t>(state);
    entry.MouseButton = button;
    entry.X = x;
    entry.Y = y;
    entry.Time = m.time;
    entry.MacroKeyString = MouseButtonDescription(button);
    entry.MacroKeyStateString = state == 1 ? "Down" : "Up";
    appendMouseEntry(entry);
    OnRecordMouseMacroKey(1, button, state, x, y, entry.Time, entry.MacroKeyString,
                          entry.MacroKeyStateString, FMouseMacroKeyList);
}

void TuiHook::hookMouse(std::uint32_t message, const TMSLLHOOKSTRUCT& m, bool& blocked) {
    const bool injected = (m.flags & LLMHF_INJECTED) != 0;
    if (message == WM_MOUSEMOVE) {
        if (!injected && OnHookMouseMove) OnHookMouseMove(m.x, m.y, m.time);
        return;
    }
    if (injected) return;
    const int state = isRelease(message) ? 0 : 1;
    const TMouseButtons button = buttonOf(message, m);
    if (OnHookMouseAllButton) OnHookMouseAllButton(button, state, exValueOf(message, m), blocked);
    if (!OnHookMouseButton) return;
    const std::uint32_t member = message - WM_MOUSEMOVE;
    for (const auto& item : FMouseHookObjectList) {
        const TMouseHookDetail& d = item.Object->Detail;
        if (member >= 16 || !d.MouseStateSet.test(member) || d.MouseButton < button) continue;
        if (d.ModifiedFunction != button) OnHookMouseButton(button, state, blocked);
        break;
    }
}

}  // namespace orn
