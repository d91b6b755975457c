// The DPI page's level rules and the fixed tables of the settings pages.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "config/CpiLevels.h"
#include "config/SettingsTables.h"

namespace orn {
namespace {

// Builds a config with five used levels, zeroed first so every other field starts at 0; `enabled`
// needs at least five characters, where '1' marks a level enabled.
TMOUSECONFIGINFO levels(std::string enabled, int current) {
    TMOUSECONFIGINFO c;
    std::memset(&c, 0, sizeof c);
    c.CPILevel = 5;
    for (int i = 0; i < 5; ++i) c.CPIState[i].Enabled = enabled[i] == '1';
    c.CurrentCPIIndex = current;
    return c;
}

// Turns the enabled flags back into the same five-character form that `levels` reads, so a result
// compares as one string.
std::string enabledOf(const TMOUSECONFIGINFO& c) {
    std::string s;
    for (int i = 0; i < 5; ++i) s += c.CPIState[i].Enabled ? '1' : '0';
    return s;
}

// Each case is a mask, current index and released level, then the expected mask, current index and
// shown state. For example, "11111" at current 0 with level 0 released gives "01111", and the
// current moves to 1.
TEST(CpiLevels, LevelButtonReleased) {
    struct Case {
        const char* name;
        const char* before;
        int current, level;
        bool pressed;
        const char* after;
        int currentAfter;
        bool shownPressed;
    };
    const Case cases[] = {
        {"disable one of several", "11111", 0, 2, true, "11011", 0, true},
        {"disabling the current moves it to the lowest", "11111", 0, 0, true, "01111", 1, true},
        {"the last enabled level springs back", "00100", 2, 2, true, "00100", 2, false},
        {"enabling DPI2 with DPI1 and DPI3 makes DPI1 current", "10100", 2, 1, false, "11100", 0, false},
        {"enable a disabled level", "01000", 1, 4, false, "01001", 1, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TMOUSECONFIGINFO c = levels(k.before, k.current);
        EXPECT_EQ(CpiLevelButtonReleased(c, k.level, k.pressed), k.shownPressed);
        EXPECT_EQ(enabledOf(c), k.after);
        EXPECT_EQ(c.CurrentCPIIndex, k.currentAfter);
    }
}

// Levels 0 to 3 are disabled in turn; level 4 is then the last enabled one and springs back, so it
// also becomes current.
TEST(CpiLevels, DisablingOneByOneStopsAtTheLastLevel) {
    TMOUSECONFIGINFO c = levels("11111", 0);
    for (int i = 0; i < 5; ++i) CpiLevelButtonReleased(c, i, true);
    EXPECT_EQ(enabledOf(c), "00001");
    EXPECT_EQ(c.CurrentCPIIndex, 4);
}

// With CPILevel 3 only levels 0 to 2 count, so level 0 is the last enabled one and springs back,
// and level 3 gets an empty style.
TEST(CpiLevels, OnlyLevelsBelowCpiLevelCount) {
    TMOUSECONFIGINFO c = levels("10010", 0);
    c.CPILevel = 3;  // level 3 is enabled but not among the used ones
    EXPECT_FALSE(CpiLevelButtonReleased(c, 0, true));
    EXPECT_EQ(enabledOf(c), "10010");
    EXPECT_EQ(CpiLevelStyle(c, 0), "MYDPIBTNCURRENTA");
    EXPECT_EQ(CpiLevelStyle(c, 1), "MYDPIBTN");
    EXPECT_EQ(CpiLevelStyle(c, 3), "");
}

// A disabled level gets MYDPIBTN, an enabled one MYDPIBTNA and the current one MYDPIBTNCURRENTA.
TEST(CpiLevels, Styles) {
    const TMOUSECONFIGINFO c = levels("01100", 2);
    EXPECT_EQ(CpiLevelStyle(c, 0), "MYDPIBTN");
    EXPECT_EQ(CpiLevelStyle(c, 1), "MYDPIBTNA");
    EXPECT_EQ(CpiLevelStyle(c, 2), "MYDPIBTNCURRENTA");
}

// Per these checks, a nonzero UseDiffentXY makes Y follow X, and zero changes X alone.
TEST(CpiLevels, LinkedAxesMoveTogether) {
    TMOUSECONFIGINFO c = levels("11111", 0);
    c.CPIState[1].X = 800;
    c.CPIState[1].Y = 800;
    c.UseDiffentXY[1] = 1;
    SetCpiValue(c, 1, false, 3200);
    EXPECT_EQ(c.CPIState[1].X, 3200);
    EXPECT_EQ(c.CPIState[1].Y, 3200);
    c.UseDiffentXY[1] = 0;
    SetCpiValue(c, 1, false, 1600);
    EXPECT_EQ(c.CPIState[1].X, 1600);
    EXPECT_EQ(c.CPIState[1].Y, 3200);
}

// Stored values that match no radio give nullopt rather than a default.
TEST(SettingsTables, RadiosOfStoredValues) {
    EXPECT_EQ(ReportRateRadio(1000), 3);
    EXPECT_EQ(ReportRateRadio(125), 0);
    EXPECT_EQ(ReportRateRadio(333), std::nullopt);
    EXPECT_EQ(BreathSpeedRadio(6), 1);  // " LOW"
    EXPECT_EQ(BreathSpeedRadio(1), 3);  // " HIGH"
    EXPECT_EQ(BreathSpeedRadio(2), std::nullopt);
    EXPECT_EQ(BrightnessRadio(3), 3);
    EXPECT_EQ(BrightnessRadio(4), std::nullopt);
}

// CPI is rounded to a multiple of 50 and clamped to 50 to 16400, so 1234 becomes 1250 and 20000
// becomes 16400.
TEST(SettingsTables, CpiStepsStayMultiplesOf50InsideTheRange) {
    EXPECT_EQ(StepsToCpi(CpiToSteps(0)), 50);
    EXPECT_EQ(StepsToCpi(CpiToSteps(50)), 50);
    EXPECT_EQ(StepsToCpi(CpiToSteps(1234)), 1250);
    EXPECT_EQ(StepsToCpi(CpiToSteps(16400)), 16400);
    EXPECT_EQ(StepsToCpi(CpiToSteps(20000)), 16400);
}

// The two checked values swap, since 900 gives 200 and 200 gives 900.
TEST(SettingsTables, DoubleClickSliderRunsTheOtherWay) {
    EXPECT_EQ(DoubleClickSpeedFromSlider(900), 200);
    EXPECT_EQ(DoubleClickSpeedFromSlider(200), 900);
    EXPECT_EQ(kLightPalette[3], 0xFEFF6B01u);
    EXPECT_EQ(kLightPalette.back(), 0xFFD90A7Eu);
}

}  // namespace
}  // namespace orn
