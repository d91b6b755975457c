/*
 * Turns Qt key events from the program's own windows into low-level keyboard hook records.
 * HookRecordOfKeyEvent first tries the native keycode through the keytap key map, which supplies
 * the virtual-key code, scan code and extended flag together. Only when that fails does it derive
 * the virtual key from the Qt key with VirtualKeyOfQtKey, then reverse-map it to a keycode for the
 * scan code. VirtualKeyOfQtKey checks keypad rows first when the keypad modifier is set, then the
 * letter, digit and function-key ranges, then the fixed table.
 */
#include "common/ui/QtKeyMap.h"

#include <QKeyEvent>

#include "keytap/XKeyMap.h"

namespace orn::ui {

namespace {

struct Row {
    int key;
    unsigned vk;
    bool extended;
};

// Keys whose virtual-key code does not follow from the key's character. Shifted symbols map to
// the key that types them on a US layout.
constexpr Row kRows[] = {
    {Qt::Key_Escape, 0x1B, false}, {Qt::Key_Tab, 0x09, false}, {Qt::Key_Backtab, 0x09, false},
    {Qt::Key_Backspace, 0x08, false}, {Qt::Key_Return, 0x0D, false}, {Qt::Key_Enter, 0x0D, true},
    {Qt::Key_Insert, 0x2D, true}, {Qt::Key_Delete, 0x2E, true}, {Qt::Key_Pause, 0x13, false},
    {Qt::Key_Print, 0x2C, true}, {Qt::Key_SysReq, 0x2C, true}, {Qt::Key_Home, 0x24, true},
    {Qt::Key_End, 0x23, true}, {Qt::Key_Left, 0x25, true}, {Qt::Key_Up, 0x26, true},
    {Qt::Key_Right, 0x27, true}, {Qt::Key_Down, 0x28, true}, {Qt::Key_PageUp, 0x21, true},
    {Qt::Key_PageDown, 0x22, true}, {Qt::Key_Shift, 0xA0, false}, {Qt::Key_Control, 0xA2, false},
    {Qt::Key_Meta, 0x5B, true}, {Qt::Key_Super_L, 0x5B, true}, {Qt::Key_Super_R, 0x5C, true},
    {Qt::Key_Alt, 0xA4, false}, {Qt::Key_AltGr, 0xA5, true}, {Qt::Key_CapsLock, 0x14, false},
    {Qt::Key_NumLock, 0x90, true}, {Qt::Key_ScrollLock, 0x91, false}, {Qt::Key_Menu, 0x5D, true},
    {Qt::Key_Space, 0x20, false},
    {Qt::Key_Minus, 0xBD, false}, {Qt::Key_Underscore, 0xBD, false},
    {Qt::Key_Equal, 0xBB, false}, {Qt::Key_Plus, 0xBB, false},
    {Qt::Key_BracketLeft, 0xDB, false}, {Qt::Key_BraceLeft, 0xDB, false},
    {Qt::Key_BracketRight, 0xDD, false}, {Qt::Key_BraceRight, 0xDD, false},
    {Qt::Key_Semicolon, 0xBA, false}, {Qt::Key_Colon, 0xBA, false},
    {Qt::Key_Apostrophe, 0xDE, false}, {Qt::Key_QuoteDbl, 0xDE, false},
    {Qt::Key_QuoteLeft, 0xC0, false}, {Qt::Key_AsciiTilde, 0xC0, false},
    {Qt::Key_Backslash, 0xDC, false}, {Qt::Key_Bar, 0xDC, false},
    {Qt::Key_Comma, 0xBC, false}, {Qt::Key_Less, 0xBC, false},
    {Qt::Key_Period, 0xBE, false}, {Qt::Key_Greater, 0xBE, false},
    {Qt::Key_Slash, 0xBF, false}, {Qt::Key_Question, 0xBF, false},
    {Qt::Key_Exclam, '1', false}, {Qt::Key_At, '2', false}, {Qt::Key_NumberSign, '3', false},
    {Qt::Key_Dollar, '4', false}, {Qt::Key_Percent, '5', false}, {Qt::Key_AsciiCircum, '6', false},
    {Qt::Key_Ampersand, '7', false}, {Qt::Key_Asterisk, '8', false},
    {Qt::Key_ParenLeft, '9', false}, {Qt::Key_ParenRight, '0', false},
    {Qt::Key_VolumeMute, 0xAD, true}, {Qt::Key_VolumeDown, 0xAE, true},
    {Qt::Key_VolumeUp, 0xAF, true}, {Qt::Key_MediaNext, 0xB0, true},
    {Qt::Key_MediaPrevious, 0xB1, true}, {Qt::Key_MediaStop, 0xB2, true},
    {Qt::Key_MediaPlay, 0xB3, true}, {Qt::Key_MediaTogglePlayPause, 0xB3, true},
};

// Keypad keys as with Num Lock on.
constexpr Row kKeypadRows[] = {
    {Qt::Key_Asterisk, 0x6A, false}, {Qt::Key_Plus, 0x6B, false}, {Qt::Key_Minus, 0x6D, false},
    {Qt::Key_Period, 0x6E, false},   {Qt::Key_Comma, 0x6E, false}, {Qt::Key_Slash, 0x6F, true},
    {Qt::Key_Enter, 0x0D, true},
};

}  // namespace

TVirtualKey VirtualKeyOfQtKey(int qtKey, bool keypad) {
    if (keypad) {
        // Keypad digits map to 0x60 plus the digit, e.g. keypad 7 gives 0x67.
        if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
            return {static_cast<unsigned>(0x60 + qtKey - Qt::Key_0), false};
        // A keypad key missing from kKeypadRows falls through to the main-keyboard mapping below.
        for (const Row& r : kKeypadRows)
            if (r.key == qtKey) return {r.vk, r.extended};
    }
    // Qt's codes for A–Z and 0–9 equal their ASCII values, which are also their virtual-key codes,
    // so the key value is returned unchanged.
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return {static_cast<unsigned>(qtKey), false};
    // Function keys are consecutive in both numberings: F1 gives 0x70 and F12 gives 0x7B.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return {static_cast<unsigned>(0x70 + qtKey - Qt::Key_F1), false};
    for (const Row& r : kRows)
        if (r.key == qtKey) return {r.vk, r.extended};
    // vk 0 means no mapping; callers test vk, not extended.
    return {};
}

std::optional<TKBDLLHOOKSTRUCT> HookRecordOfKeyEvent(const QKeyEvent& event) {
    const bool release = event.type() == QEvent::KeyRelease;
    // Qt reports auto-repeat as release and press pairs. Dropping only the synthetic release
    // leaves a stream of presses, as a key held down produces.
    if (release && event.isAutoRepeat()) return std::nullopt;
    TKBDLLHOOKSTRUCT k{};
    // When the keycode is known, its row sets all three fields and the Qt key is not consulted.
    if (auto row = keytap::MapXKeycode(event.nativeScanCode())) {
        k.vkCode = row->vk;
        k.scanCode = row->scan;
        k.flags = row->extended ? LLKHF_EXTENDED : 0;
    } else {
        const TVirtualKey v =
            VirtualKeyOfQtKey(event.key(), event.modifiers().testFlag(Qt::KeypadModifier));
        // A key without a virtual-key code yields no record at all, rather than a record with code
        // 0.
        if (v.vk == 0) return std::nullopt;
        k.vkCode = v.vk;
        k.flags = v.extended ? LLKHF_EXTENDED : 0;
        // The scan code comes from mapping the virtual key back to a keycode. If that fails it
        // stays 0 from the zero-initialised record.
        if (auto row = keytap::MapXKeycode(keytap::XKeycodeForVirtualKey(v.vk, v.extended)))
            k.scanCode = row->scan;
    }
    if (release) k.flags |= LLKHF_UP;
    // Qt's timestamp is in milliseconds. The cast keeps its low 32 bits, so it wraps like a 32-bit
    // tick count.
    k.time = static_cast<std::uint32_t>(event.timestamp());
    return k;
}

}  // namespace orn::ui
