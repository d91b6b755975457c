// The X keycode table against hand-written pairs (X keycodes of the evdev layout).
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "common/records/KeyCode.h"
#include "keytap/XKeyMap.h"

using namespace orn::keytap;

// Each row is checked both ways: MapXKeycode must give the virtual key, scan code and extended
// flag, and XKeycodeForVirtualKey must lead from the key and flag back to the same X keycode.
TEST(XKeyMap, HandWrittenPairs) {
    struct Case {
        unsigned x;
        unsigned vk;
        unsigned scan;
        bool ext;
    };
    // Some virtual keys occur twice, told apart only by the extended flag, such as 0x0D at
    // keycodes 104 and 36, so the reverse lookup needs the flag. Rows 113 and 83 share scan code
    // 0x4B but differ in key and flag.
    const Case cases[] = {
        {38, 'A', 0x1E, false}, {52, 'Z', 0x2C, false}, {24, 'Q', 0x10, false}, {58, 'M', 0x32, false},
        {10, '1', 0x02, false}, {18, '9', 0x0A, false}, {19, '0', 0x0B, false},
        {67, 0x70, 0x3B, false}, {76, 0x79, 0x44, false}, {95, 0x7A, 0x57, false}, {96, 0x7B, 0x58, false},
        {191, 0x7C, 0x64, false}, {202, 0x87, 0x76, false},
        // arrows and their keypad twins
        {113, 0x25, 0x4B, true}, {111, 0x26, 0x48, true}, {114, 0x27, 0x4D, true}, {116, 0x28, 0x50, true},
        {110, 0x24, 0x47, true}, {119, 0x2E, 0x53, true}, {118, 0x2D, 0x52, true},
        {83, 0x64, 0x4B, false}, {80, 0x68, 0x48, false}, {90, 0x60, 0x52, false}, {91, 0x6E, 0x53, false},
        {106, 0x6F, 0x35, true}, {63, 0x6A, 0x37, false}, {82, 0x6D, 0x4A, false}, {86, 0x6B, 0x4E, false},
        {104, 0x0D, 0x1C, true}, {36, 0x0D, 0x1C, false}, {77, 0x90, 0x45, true},
        // modifiers, left and right
        {50, 0xA0, 0x2A, false}, {62, 0xA1, 0x36, false}, {37, 0xA2, 0x1D, false},
        {105, 0xA3, 0x1D, true}, {64, 0xA4, 0x38, false}, {108, 0xA5, 0x38, true},
        {133, 0x5B, 0x5B, true}, {134, 0x5C, 0x5C, true}, {135, 0x5D, 0x5D, true},
        // the rest of the main block
        {9, 0x1B, 0x01, false}, {22, 0x08, 0x0E, false}, {23, 0x09, 0x0F, false}, {65, 0x20, 0x39, false},
        {66, 0x14, 0x3A, false}, {49, 0xC0, 0x29, false}, {51, 0xDC, 0x2B, false}, {94, 0xE2, 0x56, false},
        {107, 0x2C, 0x37, true}, {78, 0x91, 0x46, false}, {127, 0x13, 0x45, false},
        // media and browser keys
        {121, 0xAD, 0x20, true}, {122, 0xAE, 0x2E, true}, {123, 0xAF, 0x30, true},
        {171, 0xB0, 0x19, true}, {173, 0xB1, 0x10, true}, {174, 0xB2, 0x24, true}, {172, 0xB3, 0x22, true},
        {166, 0xA6, 0x6A, true}, {167, 0xA7, 0x69, true}, {181, 0xA8, 0x67, true}, {136, 0xA9, 0x68, true},
        {225, 0xAA, 0x65, true}, {164, 0xAB, 0x66, true}, {180, 0xAC, 0x32, true},
        {163, 0xB4, 0x6C, true}, {234, 0xB5, 0x6D, true}, {165, 0xB6, 0x6B, true}, {148, 0xB7, 0x21, true},
    };
    for (const Case& c : cases) {
        const auto m = MapXKeycode(c.x);
        ASSERT_TRUE(m.has_value()) << c.x;
        EXPECT_EQ(m->vk, c.vk) << c.x;
        EXPECT_EQ(m->scan, c.scan) << c.x;
        EXPECT_EQ(m->extended, c.ext) << c.x;
        EXPECT_EQ(XKeycodeForVirtualKey(c.vk, c.ext), c.x);
    }
    // Keycodes without a row give an empty optional: 0, 8 and 93 here, and 300, which lies above
    // the X protocol's keycode limit of 255.
    EXPECT_FALSE(MapXKeycode(0).has_value());
    EXPECT_FALSE(MapXKeycode(8).has_value());
    EXPECT_FALSE(MapXKeycode(93).has_value());
    EXPECT_FALSE(MapXKeycode(300).has_value());
}

// Walks the whole table: no X keycode may occur twice, no pair of virtual key and extended flag
// may occur twice, and each key needs a description.
TEST(XKeyMap, OneRowPerKeyEachWithAName) {
    std::set<unsigned> keycodes;
    std::set<std::pair<unsigned, bool>> keys;
    int rows = 0;
    for (const TXKeyMapping& m : XKeyMapTable()) {
        ++rows;
        EXPECT_TRUE(keycodes.insert(m.xKeycode).second) << "keycode twice: " << int(m.xKeycode);
        // One keycode per key and flag pair is what lets XKeycodeForVirtualKey give a single
        // answer.
        EXPECT_TRUE(keys.insert({m.vk, m.extended}).second) << "key twice: " << int(m.vk);
        const std::string name = orn::GetKeyDescription(m.vk, m.extended ? 1 : 0);
        // rfind at position 0 matches only at the start, so names beginning with "UNDEFINED" fail,
        // as do empty ones.
        EXPECT_FALSE(name.empty() || name.rfind("UNDEFINED", 0) == 0) << int(m.vk);
    }
    // 105 keys, the 10 media and 8 browser/launch keys of the key tables, power, F13..F24
    EXPECT_EQ(rows, 105 + 18 + 1 + 12);
}
