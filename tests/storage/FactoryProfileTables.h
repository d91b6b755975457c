// The factory game profiles written out by hand, and a check that a record holds exactly them:
// every listed field has its value and every other byte is zero.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "common/records/Records.h"

namespace orn::test {

// Fields are filled in declaration order, and any omitted trailing payloads default to 0. For
// example, {3, 24, 10, 14, 1004, 0, 0, 0, 0xB5} gives pos 3, functionIndex 24, type 10, code 14,
// menuItemId 1004, then single, combo and modifier 0 and consumerLo 0xB5.
struct ExpectedButton {
    int pos;
    Word functionIndex;
    Byte functionType;
    Integer code;
    Integer menuItemId;
    // payloads (0 when none)
    Word singleKey = 0;
    Word comboKey = 0, comboModifier = 0;
    Word consumerLo = 0, consumerHi = 0;
    Word fireLoops = 0, fireDelay = 0, fireKeyCode = 0;
};

// Nine rows cover positions 0..8; r, g and b are the expected LED colour.
struct ExpectedProfile {
    ExpectedButton buttons[9];
    Byte r, g, b;
};

// Positions 0..2 are the same everywhere: Click, Right Click, Middle Button.
#define ORN_FIRST_THREE {0, 0, 1, 1, 1}, {1, 1, 1, 2, 2}, {2, 2, 1, 3, 3}

// Indexed by slot 0..4. Slots 2..4 have identical buttons and differ only in colour. In the row
// {6, 31, 13, 25, 12, 0, 0, 0, 0, 0, 3, 1, 129}, the five zeros skip the key and consumer
// payloads, leaving fireLoops 3, fireDelay 1 and fireKeyCode 129.
inline const ExpectedProfile kFactoryProfiles[5] = {
    // Profile 1: media keys.
    {{ORN_FIRST_THREE,
      {3, 24, 10, 14, 1004, 0, 0, 0, 0xB5},
      {4, 23, 10, 14, 1003, 0, 0, 0, 0xB6},
      {5, 21, 10, 14, 1001, 0, 0, 0, 0xCD},
      {6, 27, 10, 14, 1007, 0, 0, 0, 0xE2},
      {7, 25, 10, 14, 1005, 0, 0, 0, 0xE9},
      {8, 26, 10, 14, 1006, 0, 0, 0, 0xEA}},
     255, 255, 0},
    // Profile 2: browser buttons and window shortcuts.
    {{ORN_FIRST_THREE,
      {3, 3, 8, 5, 4},
      {4, 4, 8, 4, 5},
      {5, 29, 10, 14, 1009, 0, 0, 0, 0x27, 0x02},
      {6, 16, 3, 15, 902, 0, 115, 1},
      {7, 6, 3, 15, 7, 0, 84, 2},
      {8, 6, 3, 15, 7, 0, 87, 2}},
     0, 255, 0},
    // Profiles 3..5: modifier keys, rapid fire, DPI up and down.
    {{ORN_FIRST_THREE,
      {3, 5, 8, 16, 6, 164},
      {4, 5, 8, 16, 6, 162},
      {5, 5, 8, 16, 6, 160},
      {6, 31, 13, 25, 12, 0, 0, 0, 0, 0, 3, 1, 129},
      {7, 33, 1, 10, 14},
      {8, 34, 1, 9, 15}},
     0, 0, 255},
    {{ORN_FIRST_THREE,
      {3, 5, 8, 16, 6, 164},
      {4, 5, 8, 16, 6, 162},
      {5, 5, 8, 16, 6, 160},
      {6, 31, 13, 25, 12, 0, 0, 0, 0, 0, 3, 1, 129},
      {7, 33, 1, 10, 14},
      {8, 34, 1, 9, 15}},
     217, 10, 126},
    {{ORN_FIRST_THREE,
      {3, 5, 8, 16, 6, 164},
      {4, 5, 8, 16, 6, 162},
      {5, 5, 8, 16, 6, 160},
      {6, 31, 13, 25, 12, 0, 0, 0, 0, 0, 3, 1, 129},
      {7, 33, 1, 10, 14},
      {8, 34, 1, 9, 15}},
     255, 0, 0},
};
#undef ORN_FIRST_THREE

// Checks `actual` against factory profile `slot` created over zero bytes at time `now` (or, when
// `nowMax` is given, at a time between `now` and `nowMax`).
inline void ExpectFactoryProfile(const TMouseProfileInfo& actual, int slot, double now, double nowMax = -1) {
    // Failure messages carry the 1-based profile number.
    SCOPED_TRACE("factory profile " + std::to_string(slot + 1));
    auto rest = std::make_unique<TMouseProfileInfo>();
    // Checked fields are zeroed as they are verified, so the work is done on a heap copy and the
    // caller's const record stays untouched.
    std::memcpy(rest.get(), &actual, sizeof actual);
    TMouseProfileInfo& p = *rest;
    const ExpectedProfile& e = kFactoryProfiles[slot];

    EXPECT_EQ(p.ProfileHeader.FFileVersion, 259);
    // With the default negative nowMax the time must match exactly; otherwise it must fall in the
    // inclusive range now..nowMax.
    if (nowMax < 0) {
        EXPECT_EQ(p.ProfileHeader.FProfileUID.DataTime, now);
    } else {
        EXPECT_GE(p.ProfileHeader.FProfileUID.DataTime, now);
        EXPECT_LE(p.ProfileHeader.FProfileUID.DataTime, nowMax);
    }
    // Every verified field is zeroed so the final scan only finds bytes no expectation covered.
    p.ProfileHeader.FFileVersion = 0;
    p.ProfileHeader.FProfileUID.DataTime = 0;
    TMOUSECONFIGINFO& c = p.ConfigInfo;
    for (const ExpectedButton& x : e.buttons) {
        SCOPED_TRACE("position " + std::to_string(x.pos));
        TBUTTONFUNCINFO& b = c.ButtonFuncInfo[x.pos];
        EXPECT_EQ(b.ButtonIndex, x.pos);
        EXPECT_EQ(b.FunctionIndex, x.functionIndex);
        EXPECT_EQ(b.FunctionType, x.functionType);
        EXPECT_EQ(b.DeviceFunctionCode, x.code);
        EXPECT_EQ(b.MenuItemId, x.menuItemId);
        EXPECT_EQ(b.SingleKeyInfo.nKeyValue1, x.singleKey);
        EXPECT_EQ(b.ComboKeyInfo.nKeyValue1, x.comboKey);
        EXPECT_EQ(b.ComboKeyInfo.nModifier, x.comboModifier);
        EXPECT_EQ(b.ConsumerUsageLo, x.consumerLo);
        EXPECT_EQ(b.ConsumerUsageHi, x.consumerHi);
        EXPECT_EQ(b.AdvFireKeyInfo.nLoopCount, x.fireLoops);
        EXPECT_EQ(b.AdvFireKeyInfo.DelyValue, x.fireDelay);
        EXPECT_EQ(b.AdvFireKeyInfo.KeyCode, x.fireKeyCode);
        // Zeroing happens even after a failed check, so a wrong field is reported once rather than
        // tripping the final scan too.
        b.ButtonIndex = 0;
        b.FunctionIndex = 0;
        b.FunctionType = 0;
        b.DeviceFunctionCode = 0;
        b.MenuItemId = 0;
        b.SingleKeyInfo.nKeyValue1 = 0;
        b.ComboKeyInfo.nKeyValue1 = 0;
        b.ComboKeyInfo.nModifier = 0;
        b.ConsumerUsageLo = 0;
        b.ConsumerUsageHi = 0;
        b.AdvFireKeyInfo.nLoopCount = 0;
        b.AdvFireKeyInfo.DelyValue = 0;
        b.AdvFireKeyInfo.KeyCode = 0;
    }
    EXPECT_EQ(c.ButtonCount, 9);
    EXPECT_EQ(c.VWheelSpeed, 3);
    EXPECT_EQ(c.DoubleClickSpeed, 550);
    EXPECT_EQ(c.PointerSpeed, 10);
    EXPECT_EQ(c.PointerAcceleration, 0);
    EXPECT_EQ(c.ReportRate, 500);
    // The starting CPI index equals the slot, so profile 1 starts at 0 and profile 5 at 4.
    EXPECT_EQ(c.CurrentCPIIndex, slot);
    EXPECT_EQ(c.CPILevel, 5);
    // X and Y match at each level.
    const Word cpi[5] = {1000, 2000, 4000, 8200, 16400};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(c.UseDiffentXY[i], 1);
        EXPECT_EQ(c.CPIState[i].X, cpi[i]);
        EXPECT_EQ(c.CPIState[i].Y, cpi[i]);
        EXPECT_EQ(c.CPIState[i].Enabled, 1);
        c.UseDiffentXY[i] = 0;
        c.CPIState[i].X = c.CPIState[i].Y = c.CPIState[i].Enabled = 0;
    }
    EXPECT_EQ(c.LEDConfig.R, e.r);
    EXPECT_EQ(c.LEDConfig.G, e.g);
    EXPECT_EQ(c.LEDConfig.B, e.b);
    EXPECT_EQ(c.LEDConfig.BRIGHT_LEVEL, 2);
    EXPECT_EQ(c.LEDConfig.BREATH_SPEED, 3);
    EXPECT_EQ(c.LEDConfig.BREATH_SECOND, 0);
    c.ButtonCount = 0;
    c.VWheelSpeed = c.DoubleClickSpeed = c.PointerSpeed = c.ReportRate = 0;
    c.CurrentCPIIndex = 0;
    c.CPILevel = 0;
    // Assigning a value-initialized TLEDCONFIG zeroes every LED field in one step.
    c.LEDConfig = TLEDCONFIG{};
    // Nothing else is set.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&p);
    // sizeof p means no stray byte was found; only the first stray offset is reported.
    std::size_t firstNonZero = sizeof p;
    for (std::size_t i = 0; i < sizeof p; ++i)
        if (bytes[i] != 0) {
            firstNonZero = i;
            break;
        }
    EXPECT_EQ(firstNonZero, sizeof p) << "unexpected byte at offset " << firstNonZero;
}

}  // namespace orn::test
