/*
 * Maps a Windows virtual-key code plus extended flag to a table entry giving the key's display
 * text and HID usage. The two tables are built once, in layers where each later layer overwrites
 * the earlier one: every slot undefined, then rule-generated digits, numpad keys, letters and
 * function keys, then named undefined ranges, then fixed rows. A lookup normalizes the flag and
 * picks the primary or the extended entry. Keys marked 225 in the primary table answer extended
 * lookups themselves, so the extended table only lists keys whose extended form differs.
 */
#include "common/records/KeyCode.h"

#include <array>
#include <cstdio>
#include <utility>

namespace orn {

namespace {

// One hand-written entry; hid -1 means the key has no usage, and ext is 224 or 225 as in
// TKeyboardInfoTable.
struct Fixed {
    int vk;
    const char* name;
    int scan;
    int ext;
    int hid;
    const char* desc;
};

// Primary-table entries that follow no rule.
constexpr Fixed kPrimaryFixed[] = {
    {0x00, "VK_NULL", 0, 224, -1, "None"},
    {0x01, "VK_LBUTTON", 0, 224, -1, "Mouse Left Click"},
    {0x02, "VK_RBUTTON", 0, 224, -1, "Mouse Right Click"},
    {0x03, "VK_CANCEL", 0, 224, -1, "Control Break"},
    {0x04, "VK_MBUTTON", 0, 224, -1, "Mouse Middle Click"},
    {0x08, "VK_BACK", 0, 224, 42, "BACKSPACE"},
    {0x09, "VK_TAB", 0, 224, 43, "TAB"},
    {0x0C, "VK_CLEAR", 0, 224, 156, "CLEAR"},
    {0x0D, "VK_RETURN", 0, 224, 40, "ENTER"},
    {0x10, "VK_SHIFT", 0, 224, -1, "SHIFT"},
    {0x11, "VK_CONTROL", 0, 224, -1, "CTRL"},
    {0x12, "VK_MENU", 0, 224, -1, "ALT"},
    {0x13, "VK_PAUSE", 0, 224, 72, "PAUSE"},
    {0x14, "VK_CAPITAL", 0, 224, 57, "CAPS LOCK"},
    {0x1B, "VK_ESCAPE", 0, 224, 41, "ESC"},
    {0x20, "VK_SPACE", 0, 224, 44, "SPACEBAR"},
    {0x21, "VK_PRIOR", 0, 224, 97, "PAGE UP"},
    {0x22, "VK_NEXT", 0, 224, 91, "PAGE DOWN"},
    {0x23, "VK_END", 0, 224, 89, "END"},
    {0x24, "VK_HOME", 0, 224, 95, "HOME"},
    {0x25, "VK_LEFT", 0, 224, 92, "LEFT ARROW"},
    {0x26, "VK_UP", 0, 224, 96, "UP ARROW"},
    {0x27, "VK_RIGHT", 0, 224, 94, "RIGHT ARROW"},
    {0x28, "VK_DOWN", 0, 224, 90, "DOWN ARROW"},
    {0x29, "VK_SELECT", 0, 224, -1, "SELECT"},
    {0x2A, "VK_PRINT", 0, 224, -1, "PRINT"},
    {0x2B, "VK_EXECUTE", 0, 224, -1, "EXECUTE"},
    {0x2C, "VK_SNAPSHOT", 0, 225, 70, "PRINT SCREEN"},
    {0x2D, "VK_NUMPAD0_INSERT", 0, 224, 98, "Keypad 0 Insert"},
    {0x2E, "VK_DELETE", 0, 224, 99, "Keypad DEL"},
    {0x2F, "VK_HELP", 0, 224, -1, "HELP"},
    {0x5B, "VK_LWIN", 0, 225, 227, "L WIN"},
    {0x5C, "VK_RWIN", 0, 225, 231, "R WIN"},
    {0x5D, "VK_APP", 0, 225, 101, "APP"},
    {0x6A, "VK_MULTIPLY", 0, 224, 85, "*"},
    {0x6B, "VK_ADD", 0, 224, 87, "+"},
    {0x6C, "VK_SEPARATOR", 0, 224, 151, "Separator"},
    {0x6D, "VK_SUBTRACT", 0, 224, 86, "-"},
    {0x6E, "VK_DECIMAL", 0, 224, 99, "Decimal"},
    {0x6F, "VK_DIVIDE", 0, 225, 84, "/"},
    {0x90, "VK_NUMLOCK", 0, 225, 83, "NUM LOCK"},
    {0x91, "VK_SCROLL", 0, 224, 71, "Scroll Lock"},
    {0xA0, "VK_LSHIFT", 0, 224, 225, "L SHIFT"},
    {0xA1, "VK_RSHIFT", 0, 225, 229, "R SHIFT"},
    {0xA2, "VK_LCONTROL", 0, 224, 224, "L CTRL"},
    {0xA3, "VK_RCONTROL", 0, 225, 228, "R CTRL"},
    {0xA4, "VK_LMENU", 0, 224, 226, "L ALT"},
    {0xA5, "VK_RMENU", 0, 225, 230, "R ALT"},
    {0xA6, "VK_BROWSER_BACK", 0, 225, 548, "BROWSER_BACK"},
    {0xA7, "VK_BROWSER_FORWARD", 0, 225, 549, "BROWSER_FORWARD"},
    {0xA8, "VK_BROWSER_REFRESH", 0, 225, 551, "BROWSER_REFRESH"},
    {0xA9, "VK_BROWSER_STOP", 0, 225, 550, "BROWSER_STOP"},
    {0xAA, "VK_BROWSER_SEARCH", 0, 225, 545, "BROWSER_SEARCH"},
    {0xAB, "VK_BROWSER_FAVORITES", 0, 225, 554, "BROWSER_FAVORITES"},
    {0xAC, "VK_BROWSER_HOME", 0, 225, 547, "BROWSER_HOME"},
    {0xAD, "VK_VOLUME_MUTE", 0, 225, 226, "VOLUME_MUTE"},
    {0xAE, "VK_VOLUME_DOWN", 0, 225, 234, "VOLUME_DOWN"},
    {0xAF, "VK_VOLUME_UP", 0, 225, 233, "VOLUME_UP"},
    {0xB0, "VK_MEDIA_NEXT_TRACK", 0, 225, 181, "MEDIA_NEXT_TRACK"},
    {0xB1, "VK_MEDIA_PREV_TRACK", 0, 225, 182, "MEDIA_PREV_TRACK"},
    {0xB2, "VK_MEDIA_STOP", 0, 225, 183, "MEDIA_STOP"},
    {0xB3, "VK_MEDIA_PLAY_PAUSE", 0, 225, 205, "MEDIA_PLAY_PAUSE"},
    {0xB4, "VK_LAUNCH_MAIL", 0, 225, 394, "LAUNCH_MAIL"},
    {0xB5, "VK_LAUNCH_MEDIA_SELECT", 0, 225, 387, "LAUNCH_MEDIA_SELECT"},
    {0xB6, "VK_LAUNCH_APP1", 0, 225, 404, "LAUNCH_APP1"},
    {0xB7, "VK_LAUNCH_APP2", 0, 225, 402, "LAUNCH_APP2"},
    {0xBA, "VK_OEM_1", 39, 224, 51, ";:"},
    {0xBB, "VK_OEM_PLUS", 13, 224, 46, "="},
    {0xBC, "VK_OEM_COMMA", 51, 224, 54, ",<"},
    {0xBD, "VK_OEM_MINUS", 12, 224, 45, "-_"},
    {0xBE, "VK_OEM_PERIOD", 52, 224, 55, "."},
    {0xBF, "VK_OEM_2", 53, 224, 56, "/?"},
    {0xC0, "VK_OEM_3", 41, 224, 53, "~`"},
    {0xDB, "VK_OEM_4", 26, 224, 47, "[{"},
    {0xDC, "VK_OEM_5", 43, 224, 49, "\\|"},
    {0xDD, "VK_OEM_6", 27, 224, 48, "]}"},
    {0xDE, "VK_OEM_7", 40, 224, 52, "'\""},
    {0xDF, "VK_OEM_8", 0, 224, -1, "None"},
    {0xE0, "VK_UNDEFINED_E0", 0, 224, -1, "Undefined"},
    {0xE1, "VK_OEM_AX", 0, 224, -1, "AX"},
    {0xE2, "VK_OEM_102", 86, 224, 100, "Europe 2 (Note 2)"},
};

// Entries for the extended table; any code not listed here keeps its undefined default there, with
// usage -1.
constexpr Fixed kExtendedFixed[] = {
    {0x0D, "VK_RETURN", 0, 225, 88, "ENTER"},
    {0x2D, "VK_INSERT", 0, 225, 73, "INS"},
    {0x2E, "VK_DELETE", 0, 225, 76, "DEL"},
    {0xFF, "VK_POWER", 94, 225, 76, "DEL"},
    {0x21, "VK_PRIOR", 0, 225, 75, "PAGE UP"},
    {0x22, "VK_NEXT", 0, 225, 78, "PAGE DOWN"},
    {0x23, "VK_END", 0, 225, 77, "END"},
    {0x24, "VK_HOME", 0, 225, 74, "HOME"},
    {0x25, "VK_LEFT", 0, 225, 80, "LEFT ARROW"},
    {0x26, "VK_UP", 0, 225, 82, "UP ARROW"},
    {0x27, "VK_RIGHT", 0, 225, 79, "RIGHT ARROW"},
    {0x28, "VK_DOWN", 0, 225, 81, "DOWN ARROW"},
};

// Virtual keys without a meaning: named by two hex digits, no usage.
constexpr std::pair<int, int> kUndefinedRanges[] = {
    {0x05, 0x07}, {0x0A, 0x0B}, {0x0E, 0x0F}, {0x15, 0x1A}, {0x1C, 0x1F},
    {0x3A, 0x40}, {0x5E, 0x5F}, {0x88, 0x8F}, {0x92, 0x9F},
};

// "%0*X" pads with zeros to `digits` width: hex(10, 3) gives "00A". buf holds up to seven digits
// plus the terminator.
std::string hex(int v, int digits) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%0*X", digits, v);
    return buf;
}

using Table = std::array<TKeyboardInfoTable, kKeyTableSize>;

struct Tables {
    Table primary;
    Table extended;
};

// Replaces entry vk whole; vk must be below kKeyTableSize because operator[] on std::array does
// not check.
void set(Table& t, int vk, std::string name, int scan, int ext, int hid, std::string desc) {
    t[vk] = TKeyboardInfoTable{std::move(name), vk, scan, ext, hid, std::move(desc)};
}

Tables build() {
    Tables t;
    // Every slot starts undefined with a three-digit hex name and usage -1, with flag 224 in the
    // primary table and 225 in the extended one.
    for (int i = 0; i < kKeyTableSize; ++i) {
        set(t.primary, i, "VK_UNDEFINED_" + hex(i, 3), 0, 224, -1, "UNDEFINED_" + hex(i, 3));
        set(t.extended, i, "VK_UNDEFINED_" + hex(i, 3), 0, 225, -1, "UNDEFINED_" + hex(i, 3));
    }
    // Digit d at 0x30 + d gets usage 30..38 for 1..9 and 39 for 0; numpad d at 0x60 + d gets
    // 89..97 for 1..9 and 98 for 0.
    for (int d = 0; d <= 9; ++d) {
        const std::string digit(1, static_cast<char>('0' + d));
        set(t.primary, 0x30 + d, "VK_" + digit, 0, 224, d == 0 ? 39 : 29 + d, digit);
        set(t.primary, 0x60 + d, "VK_NUMPAD" + digit, 0, 224, d == 0 ? 98 : 88 + d, "NUMPAD " + digit);
    }
    // The letter at 0x41 + l gets usage 4 + l: A is 4 and Z (0x5A) is 29.
    for (int l = 0; l < 26; ++l) {
        const std::string letter(1, static_cast<char>('A' + l));
        set(t.primary, 0x41 + l, "VK_" + letter, 0, 224, 4 + l, letter);
    }
    // F1..F12 at 0x70..0x7B get 58..69; F13..F24 at 0x7C..0x87 get 104..115.
    for (int f = 1; f <= 24; ++f) {
        const std::string name = "F" + std::to_string(f);
        set(t.primary, 0x6F + f, "VK_" + name, 0, 224, f <= 12 ? 57 + f : 91 + f, name);
    }
    // These ranges fall between the rule-built blocks, so they overwrite only defaults, naming
    // each code with two hex digits.
    for (const auto& [lo, hi] : kUndefinedRanges)
        for (int vk = lo; vk <= hi; ++vk)
            set(t.primary, vk, "VK_UNDEFINED_" + hex(vk, 2), 0, 224, -1, "Undefined");
    // Applied last, fixed rows replace whatever a rule or default left at the same code.
    for (const Fixed& f : kPrimaryFixed) set(t.primary, f.vk, f.name, f.scan, f.ext, f.hid, f.desc);
    for (const Fixed& f : kExtendedFixed) set(t.extended, f.vk, f.name, f.scan, f.ext, f.hid, f.desc);
    return t;
}

// A function-local static is built on the first call, and C++11 guarantees its initialization runs
// once even when first calls happen at the same time.
const Tables& tables() {
    static const Tables t = build();
    return t;
}

// Chooses the entry a lookup answers from; nullptr when vk is out of range.
const TKeyboardInfoTable* choose(int vk, int flag) {
    if (vk < 0 || vk >= kKeyTableSize) return nullptr;
    // 224 and 225 become 0 and 1, and any flag other than 0 or 1 falls through to the extended
    // table. With flag 1, VK_LWIN (0x5B, marked 225 in the primary table) answers from the primary
    // entry, 0x2D answers INS with usage 73 from the extended table, and 'A' gets the extended
    // table's undefined entry.
    if (flag == 224) flag = 0;
    else if (flag == 225) flag = 1;
    const Tables& t = tables();
    if (flag == 0) return &t.primary[vk];
    if (flag == 1 && t.primary[vk].Extended == 225) return &t.primary[vk];
    return &t.extended[vk];
}

}  // namespace

// std::array::at throws std::out_of_range outside 0..299, unlike the lookups below, which return 0
// or empty.
const TKeyboardInfoTable& PrimaryKeyEntry(int vk) { return tables().primary.at(vk); }
const TKeyboardInfoTable& ExtendedKeyEntry(int vk) { return tables().extended.at(vk); }

int GetHIDCode(int virtualKey, int extendedFlag) {
    const TKeyboardInfoTable* e = choose(virtualKey, extendedFlag);
    // The table's -1, meaning no usage, becomes 0 for callers.
    return e == nullptr || e->HIDCode == -1 ? 0 : e->HIDCode;
}

std::string GetKeyDescription(int virtualKey, int extendedFlag) {
    const TKeyboardInfoTable* e = choose(virtualKey, extendedFlag);
    return e == nullptr ? std::string() : e->KeyDescription;
}

// Bits are tested in a fixed order and bits above 8 are ignored: 6 gives "Ctrl+Shift+".
std::string GetModifierText(int m) {
    std::string s;
    if (m & 1) s += "Alt+";
    if (m & 2) s += "Ctrl+";
    if (m & 4) s += "Shift+";
    if (m & 8) s += "WIN+";
    return s;
}

// Key 1 is always looked up, so key code 0 there shows as "None". A second key is dropped when it
// is 0 or its text is empty, e.g. a code above 299.
std::string ComboKeyText(int modifier, int key1, int key1Extended, int key2, int key2Extended) {
    std::string text = GetModifierText(modifier) + GetKeyDescription(key1, key1Extended);
    if (key2 != 0) {
        const std::string second = GetKeyDescription(key2, key2Extended);
        if (!second.empty()) text += "+" + second;
    }
    return text;
}

std::uint8_t ModifierToHIDModifier(std::uint8_t b) {
    // (b << 2) & 7 moves only Alt (bit 0) to 4, (b >> 1) & 3 moves Ctrl and Shift to 1 and 2, and
    // Win stays at 8. For example, 9 (Alt+Win) gives 12 and 7 gives 7.
    return static_cast<std::uint8_t>(((b << 2) & 7) | ((b >> 1) & 3) | (b & 8));
}

}  // namespace orn
