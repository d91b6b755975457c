// Keys: Windows virtual-key code + extended flag (as captured and stored) -> display name and
// USB HID usage (as sent to the mouse). Two 300-entry tables, built once on first use.
#pragma once

#include <cstdint>
#include <string>

namespace orn {

struct TKeyboardInfoTable {
    std::string VKName;
    int VKCode = 0;
    int ScanCode = 0;
    int Extended = 224;  // 224 reached without the extended flag, 225 with it
    int HIDCode = -1;    // -1 = no usage; >= 256 are consumer-page usages
    std::string KeyDescription;
};

constexpr int kKeyTableSize = 300;

// Entry vk (0..299) of the primary (no extended flag) or the extended table.
const TKeyboardInfoTable& PrimaryKeyEntry(int vk);
const TKeyboardInfoTable& ExtendedKeyEntry(int vk);

// HID usage of a key; 0 when the key has none or vk is outside 0..299. The flag may be 0/1 or
// 224/225.
int GetHIDCode(int virtualKey, int extendedFlag);
// Text shown for a key; empty when vk is outside 0..299.
std::string GetKeyDescription(int virtualKey, int extendedFlag);
// "Alt+", "Ctrl+", "Shift+", "WIN+" for the capture-layout bits 1, 2, 4, 8, in that order.
std::string GetModifierText(int captureModifier);
// Modifier text, the first key's name, and "+" and the second key's name when a second key is
// set (key code 0 is none, although the table names it).
std::string ComboKeyText(int modifier, int key1, int key1Extended, int key2, int key2Extended);
// Capture layout (1 Alt, 2 Ctrl, 4 Shift, 8 Win) -> HID layout (4 Alt, 1 Ctrl, 2 Shift, 8 GUI).
std::uint8_t ModifierToHIDModifier(std::uint8_t captureModifier);

}  // namespace orn
