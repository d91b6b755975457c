/*
 * Checks the key tables behind GetHIDCode, GetKeyDescription, PrimaryKeyEntry and
 * ExtendedKeyEntry, the modifier helpers and the shortcut-list getters against fixed expected
 * values. The flag argument picks the table a virtual-key code is read from. Per the cases, flags
 * 0 and 224 give the primary answer, flags 1 and 225 give the dedicated key, and flag 7 reaches
 * the extended table, which has no 'A'. Codes outside the table, such as 300 or -1, give HID code
 * 0, and 300 gives an empty description.
 */
#include <gtest/gtest.h>

#include <set>

#include "common/records/KeyCode.h"
#include "common/records/ShortcutLists.h"

using namespace orn;

// Each row is a virtual-key code, a flag and the expected HID usage, where 0 means no usage. The
// four 0x21 rows show which flags switch to the dedicated key: 1 and 225 do (75), while 0 and 224
// do not (97).
TEST(KeyCode, HidCodeLookups) {
    struct Case { int vk, flag, hid; };
    const Case cases[] = {
        {'A', 0, 4}, {'Z', 0, 29}, {'0', 0, 39}, {'1', 0, 30}, {'9', 0, 38},
        {0x60, 0, 98}, {0x61, 0, 89}, {0x69, 0, 97}, {0x70, 0, 58}, {0x7B, 0, 69}, {0x7C, 0, 104},
        {0x87, 0, 115},
        {0x21, 0, 97},    // page up without the flag is keypad 9
        {0x21, 1, 75},    // with it, the dedicated key
        {0x21, 225, 75},
        {0x21, 224, 97},
        {0xA3, 1, 228},   // primary entry is itself extended
        {0x10, 0, 0},     // no usage
        {300, 0, 0},
        {-1, 0, 0},
        {0x0D, 1, 88},    // keypad enter
        {0x0D, 0, 40},
        {0xB3, 1, 205},
        {0xA6, 0, 548},
        {0xFF, 1, 76},
        {0x41, 7, 0},     // other flag: extended table, which has no 'A'
        {0x2E, 0, 99},
    };
    // The streamed vk/flag names the failing row, since a bare EXPECT_EQ inside a loop would not
    // say which case broke.
    for (const Case& c : cases) EXPECT_EQ(GetHIDCode(c.vk, c.flag), c.hid) << c.vk << "/" << c.flag;
}

TEST(KeyCode, Descriptions) {
    EXPECT_EQ(GetKeyDescription(0xB8, 0), "UNDEFINED_0B8");
    EXPECT_EQ(GetKeyDescription(0x21, 225), "PAGE UP");
    EXPECT_EQ(GetKeyDescription(0x2E, 0), "Keypad DEL");
    EXPECT_EQ(GetKeyDescription(0x2E, 1), "DEL");
    EXPECT_EQ(GetKeyDescription(0x05, 0), "Undefined");
    EXPECT_EQ(GetKeyDescription(0x61, 0), "NUMPAD 1");
    EXPECT_EQ(GetKeyDescription(0x41, 0), "A");
    EXPECT_EQ(GetKeyDescription(0x80, 0), "F17");
    EXPECT_EQ(GetKeyDescription(300, 0), "");
    EXPECT_EQ(PrimaryKeyEntry(0x05).VKName, "VK_UNDEFINED_05");
    EXPECT_EQ(PrimaryKeyEntry(0xB8).VKName, "VK_UNDEFINED_0B8");
    EXPECT_EQ(ExtendedKeyEntry(0x41).Extended, 225);
    EXPECT_EQ(PrimaryKeyEntry(0xBA).ScanCode, 39);
}

// The totals 199 and 12 count entries whose description lacks the generated UNDEFINED_ prefix, so
// naming or un-naming any key must change them too.
TEST(KeyCode, FixedEntryCountsMatchTheTables) {
    int primaryFixed = 0, extendedFixed = 0;
    for (int vk = 0; vk < kKeyTableSize; ++vk) {
        // Each primary entry carries its own index as VKCode, so the table is indexed directly by
        // code.
        EXPECT_EQ(PrimaryKeyEntry(vk).VKCode, vk);
        // Untouched entries carry the three-digit generated name.
        if (PrimaryKeyEntry(vk).KeyDescription.rfind("UNDEFINED_", 0) != 0) ++primaryFixed;
        // rfind with position 0 is a prefix test: it returns 0 only when the description starts
        // with UNDEFINED_.
        if (ExtendedKeyEntry(vk).KeyDescription.rfind("UNDEFINED_", 0) != 0) ++extendedFixed;
    }
    EXPECT_EQ(primaryFixed, 199);
    EXPECT_EQ(extendedFixed, 12);
}

// Uniqueness covers the whole primary table, generated names such as VK_UNDEFINED_05 included.
TEST(KeyCode, PrimaryNamesAreUnique) {
    std::set<std::string> names;
    for (int vk = 0; vk < kKeyTableSize; ++vk) EXPECT_TRUE(names.insert(PrimaryKeyEntry(vk).VKName).second) << vk;
}

// Text lists the set bits in the fixed order Alt, Ctrl, Shift, WIN, each followed by '+'. Since
// 2|4 gives Ctrl+Shift+, bit 2 is Ctrl and bit 4 is Shift.
TEST(KeyCode, Modifiers) {
    EXPECT_EQ(GetModifierText(0), "");
    EXPECT_EQ(GetModifierText(2 | 4), "Ctrl+Shift+");
    EXPECT_EQ(GetModifierText(15), "Alt+Ctrl+Shift+WIN+");
    // The capture bits are reordered for HID: 1 becomes 4, 2 becomes 1, 4 becomes 2 and 8 stays 8.
    // Combinations map bit by bit, so 1|2 gives 4|1 = 5, and 15 stays 15.
    struct Case { std::uint8_t capture, hid; };
    for (const Case c : {Case{0, 0}, Case{1, 4}, Case{2, 1}, Case{4, 2}, Case{8, 8}, Case{1 | 2, 5},
                         Case{15, 15}})
        EXPECT_EQ(ModifierToHIDModifier(c.capture), c.hid) << int(c.capture);
}

// Each getter fills the passed record from its list by index. The values are checked against the
// lists' fixed rows.
TEST(ShortcutLists, Entries) {
    THID_CODE_INFO h{};
    GetMediaHIDCodeInfo(7, h);
    EXPECT_EQ(h.nKeyValue1, 387);
    GetMediaHIDCodeInfo(0, h);
    EXPECT_EQ(h.nKeyValue1, 205);
    GetMediaHIDCodeInfo(6, h);
    EXPECT_EQ(h.nKeyValue1, 226);
    GetMediaHIDCodeInfo(8, h);
    EXPECT_EQ(h.nKeyValue1, 0);  // unused entries are zero

    // Prefilled with 9s so that a record the getter left alone can be told apart from one it
    // wrote.
    TCOMBOKEYINFO c{9, 9, 9, 9, 9};
    GetEditComboKeyInfo(60, c);
    EXPECT_EQ(c.nKeyValue1, 9);  // out of range: untouched
    GetEditComboKeyInfo(1, c);
    EXPECT_EQ(c.nKeyValue1, 'C');
    EXPECT_EQ(c.nModifier, 2);
    EXPECT_EQ(c.nKeyValue2, 0);
    GetWindowComboKeyInfo(1, c);
    EXPECT_EQ(c.nKeyValue1, 115);
    EXPECT_EQ(c.nModifier, 1);

    GetEditHIDCodeInfo(0, h);
    EXPECT_EQ(h.nKeyValue1, 27);
    EXPECT_EQ(h.nModifier, 1);
    GetWindowHIDCodeInfo(2, h);
    EXPECT_EQ(h.nKeyValue1, 8);
    EXPECT_EQ(h.nModifier, 8);
}
