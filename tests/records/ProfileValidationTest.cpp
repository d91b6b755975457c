/*
 * Checks FirstBadProfileField, which returns nullopt for a profile whose checked fields are all in
 * range, or else a message for the first field that is out of range. Every case starts from
 * handWritten, a minimal profile built field by field, applies one change and compares the result,
 * so each message traces back to a single field. The pass cases probe edges that must still be
 * accepted. The fail cases compare only the start of the message, leaving any detail after it
 * free. A record that is all zero apart from its version shows which check comes first after the
 * header.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "common/records/ProfileValidation.h"

namespace orn {
namespace {

// A sound profile written by hand, field by field, not by the factory-default code.
std::unique_ptr<TMouseProfileInfo> handWritten() {
    // Zeroes every byte, padding included, so any field the builder does not set is 0 and each
    // case changes only what it names.
    auto p = std::make_unique<TMouseProfileInfo>();
    std::memset(p.get(), 0, sizeof *p);
    // 259 is the only version accepted; the 260 case fails on it.
    p->ProfileHeader.FFileVersion = 259;
    TMOUSECONFIGINFO& c = p->ConfigInfo;
    // Nine buttons is the low end of 9..15. Positions 9 and up lie beyond ButtonCount, and a pass
    // case shows they go unchecked.
    c.ButtonCount = 9;
    for (int i = 0; i < 9; ++i) {
        c.ButtonFuncInfo[i].DeviceFunctionCode = 1;  // Click
        c.ButtonFuncInfo[i].FunctionIndex = 0;
        c.ButtonFuncInfo[i].FunctionType = 1;
        // The first two buttons get click option 0 and the rest get 1, so both values of the
        // allowed 0..1 are present.
        c.ButtonFuncInfo[i].ClickOption = i < 2 ? 0 : 1;
    }
    // Five DPI levels with index 2 current. Messages count levels from 1, so index 5 is reported
    // as level 6.
    c.CPILevel = 5;
    c.CurrentCPIIndex = 2;
    // Levels 1 to 4 get X 800, 1600, 2400 and 3200, Y 400 and enabled flag 1. Level 5 stays all
    // zero, which a pass case accepts for a disabled level.
    for (int k = 0; k < 4; ++k) c.CPIState[k] = {static_cast<Word>(800 * (k + 1)), 400, 1, {}};
    // 500 is one of the four accepted rates: 125, 250, 500 and 1000.
    c.ReportRate = 500;
    c.PointerSpeed = 10;
    c.VWheelSpeed = 3;
    c.DoubleClickSpeed = 550;
    c.LEDConfig = {255, 0, 0, 2, 3, 0};
    return p;
}

// Each lambda moves the sound profile to another edge that must still pass. These include fifteen
// buttons, a consumer-control button, a disabled level that keeps a value, data beyond
// ButtonCount, a modifier on a button that is no combo, DPI bounds of 50 and 16400, full macro
// counts, and a FunctionList filled with 0xFF.
TEST(ProfileValidation, HandWrittenProfilesInRangePass) {
    const std::function<void(TMouseProfileInfo&)> sound[] = {
        [](TMouseProfileInfo&) {},
        [](TMouseProfileInfo& p) {
            p.ConfigInfo.ButtonCount = 15;
            // Code 19 goes on all fifteen positions, so the six beyond the original nine are now
            // inside ButtonCount and must pass as well.
            for (auto& b : p.ConfigInfo.ButtonFuncInfo) b.DeviceFunctionCode = 19;
        },
        [](TMouseProfileInfo& p) {
            auto& b = p.ConfigInfo.ButtonFuncInfo[3];  // "Refresh"
            b.DeviceFunctionCode = 14;
            b.FunctionIndex = 29;
            // Low byte 0x27 and high byte 0x02 are the split form of usage 0x0227.
            b.ConsumerUsageLo = 0x27;
            b.ConsumerUsageHi = 0x02;
        },
        [](TMouseProfileInfo& p) { p.ConfigInfo.CPIState[4] = {0, 100, 0, {}}; },  // off, keeps a value
        [](TMouseProfileInfo& p) { p.ConfigInfo.ButtonFuncInfo[9].DeviceFunctionCode = 0; },  // beyond ButtonCount
        [](TMouseProfileInfo& p) { p.ConfigInfo.ButtonFuncInfo[5].ComboKeyInfo.nModifier = 999; },  // not a combo
        [](TMouseProfileInfo& p) { p.ConfigInfo.CPIState[4] = {0, 0, 0, {}}; },
        [](TMouseProfileInfo& p) { p.ConfigInfo.CPIState[0] = {50, 16400, 1, {}}; },
        [](TMouseProfileInfo& p) { p.ConfigInfo.LEDConfig.BREATH_SPEED = 2; p.ConfigInfo.LEDConfig.BRIGHT_LEVEL = 3; },
        [](TMouseProfileInfo& p) { p.ConfigInfo.ReportRate = 1000; p.ConfigInfo.DoubleClickSpeed = 200; },
        [](TMouseProfileInfo& p) { p.MacroKeyInfoList.nMacroInfoCount = 30; p.MacroKeyInfoList.MacroInfos[29].MacroListCount = 128; },
        [](TMouseProfileInfo& p) { std::memset(p.FunctionList.FunctionInfo, 0xFF, sizeof p.FunctionList.FunctionInfo); },
    };
    // A fresh profile for each case keeps one lambda's change from leaking into the next.
    for (std::size_t i = 0; i < std::size(sound); ++i) {
        auto p = handWritten();
        sound[i](*p);
        // The case index in the failure output points to the lambda that was refused.
        EXPECT_EQ(FirstBadProfileField(*p), std::nullopt) << "case " << i;
    }
}

TEST(ProfileValidation, TheFirstFieldOutOfRangeIsNamed) {
    // Each damage lambda breaks one field, and message is the text the answer must begin with.
    const struct {
        std::function<void(TMouseProfileInfo&)> damage;
        const char* message;
    } cases[] = {
        {[](TMouseProfileInfo& p) { p.ProfileHeader.FFileVersion = 260; }, "format version is 260, not 259"},
        {[](TMouseProfileInfo& p) { p.ConfigInfo.ButtonCount = 0; }, "button count is 0, outside 9..15"},
        {[](TMouseProfileInfo& p) { p.ConfigInfo.ButtonCount = 16; }, "button count is 16, outside 9..15"},
        {[](TMouseProfileInfo& p) { p.ConfigInfo.ButtonFuncInfo[0].DeviceFunctionCode = 0; },
         "button 1: function code 0 is not a function of the mouse"},
        {[](TMouseProfileInfo& p) { p.ConfigInfo.ButtonFuncInfo[4].DeviceFunctionCode = 6; },
         "button 5: function code 6 is not a function of the mouse"},
        {[](TMouseProfileInfo& p) { p.ConfigInfo.ButtonFuncInfo[8].DeviceFunctionCode = 256 + 1; },
         "button 9: function code 257 is not a function of the mouse"},
        {[](TMouseProfileInfo& p) { p.ConfigInfo.ButtonFuncInfo[2].FunctionIndex = 37; },
         "button 3 function index is 37, outside 0..36"},
        {[](TMouseProfileInfo& p) { p.ConfigInfo.ButtonFuncInfo[2].ClickOption = 2; },
         "button 3 click option is 2, outside 0..1"},
        {[](TMouseProfileInfo& p) {
             // Code 14 makes this a consumer-control button, so its usage high byte is checked.
             // 256 is one past a byte.
             auto& b = p.ConfigInfo.ButtonFuncInfo[1];
             b.DeviceFunctionCode = 14;
             b.ConsumerUsageHi = 256;
         },
         "button 2 consumer usage high byte is 256, outside 0..255"},
        {[](TMouseProfileInfo& p) {
             // Code 15 makes this a combo key. The pass case with modifier 999 on a non-combo
             // button shows the modifier range is enforced only here.
             auto& b = p.ConfigInfo.ButtonFuncInfo[6];
             b.DeviceFunctionCode = 15;
             b.ComboKeyInfo.nModifier = 16;
         },
         "button 7 modifiers is 16, outside 0..15"},
        {[](TMouseProfileInfo& p) {
             // The macro index is stored from 0 but reported from 1, so nMacroIndex 30 appears as
             // macro number 31, outside 1..30.
             auto& b = p.ConfigInfo.ButtonFuncInfo[3];
             b.DeviceFunctionCode = 17;
             b.MacroKeyInfo.nMacroIndex = 30;
         },
         "button 4 macro number is 31, outside 1..30"},
        {[](TMouseProfileInfo& p) {
             // 129 is one past the 128 actions a macro may hold.
             auto& b = p.ConfigInfo.ButtonFuncInfo[3];
             b.DeviceFunctionCode = 17;
             b.MacroKeyInfo.MacroListCount = 129;
         },
         "button 4 macro action count is 129, outside 0..128"},
        {[](TMouseProfileInfo& p) {
             // Code 25 is the fire key; its delay must fit 0..255, and 300 does not.
             auto& b = p.ConfigInfo.ButtonFuncInfo[5];
             b.DeviceFunctionCode = 25;
             b.AdvFireKeyInfo.DelyValue = 300;
         },
         "button 6 fire key delay is 300, outside 0..255"},
        {[](TMouseProfileInfo& p) { p.ConfigInfo.CPILevel = 0; }, "DPI level count is 0, outside 1..5"},
        {[](TMouseProfileInfo& p) { p.ConfigInfo.CurrentCPIIndex = 5; }, "current DPI level is 6, outside 1..5"},
        {[](TMouseProfileInfo& p) { p.ConfigInfo.CPIState[1].X = 0; }, "DPI2 X is 0, outside 50..16400"},
        {[](TMouseProfileInfo& p) { p.ConfigInfo.CPIState[3].Y = 16450; }, "DPI4 Y is 16450, outside 50..16400"},
        {[](TMouseProfileInfo& p) { p.ConfigInfo.CPIState[0].X = 825; }, "DPI1 X is 825, not a multiple of 50"},
        {[](TMouseProfileInfo& p) { p.ConfigInfo.CPIState[4] = {30, 0, 0, {}}; }, "DPI5 X is 30, outside 50..16400"},
        {[](TMouseProfileInfo& p) { p.ConfigInfo.CPIState[2].Enabled = 2; }, "DPI3 enabled flag is 2, outside 0..1"},
        {[](TMouseProfileInfo& p) { p.ConfigInfo.UseDiffentXY[0] = 7; }, "DPI1 Link XY flag is 7, outside 0..1"},
        {[](TMouseProfileInfo& p) { for (auto& s : p.ConfigInfo.CPIState) s.Enabled = 0; }, "no DPI level is enabled"},
        {[](TMouseProfileInfo& p) { p.ConfigInfo.ReportRate = 0; }, "report rate is 0 Hz, not 125, 250, 500 or 1000"},
        {[](TMouseProfileInfo& p) { p.ConfigInfo.ReportRate = 2000; }, "report rate is 2000 Hz"},
        {[](TMouseProfileInfo& p) { p.ConfigInfo.PointerSpeed = 21; }, "pointer speed is 21, outside 1..20"},
        {[](TMouseProfileInfo& p) { p.ConfigInfo.PointerAcceleration = 4; }, "pointer acceleration is 4, outside 0..3"},
        {[](TMouseProfileInfo& p) { p.ConfigInfo.VWheelSpeed = 0; }, "wheel lines is 0, outside 1..10"},
        {[](TMouseProfileInfo& p) { p.ConfigInfo.DoubleClickSpeed = 1000; }, "double-click time is 1000, outside 200..900"},
        {[](TMouseProfileInfo& p) { p.ConfigInfo.LEDConfig.BRIGHT_LEVEL = 4; }, "light brightness is 4, outside 0..3"},
        {[](TMouseProfileInfo& p) { p.ConfigInfo.LEDConfig.BREATH_SPEED = 7; }, "light breathing speed is 7, outside 0..6"},
        {[](TMouseProfileInfo& p) { p.ConfigInfo.Sensorlift.SensorLift = 33; }, "sensor lift is 33, outside 0..32"},
        {[](TMouseProfileInfo& p) { p.MacroKeyInfoList.nMacroInfoCount = 31; }, "macro count is 31, outside 0..30"},
        {[](TMouseProfileInfo& p) {
             // Macros are checked only up to nMacroInfoCount, so the count is raised to 2 to bring
             // MacroInfos[1] into range. A reported -1 shows the action count is read as signed.
             p.MacroKeyInfoList.nMacroInfoCount = 2;
             p.MacroKeyInfoList.MacroInfos[1].MacroListCount = -1;
         },
         "macro 2 action count is -1, outside 0..128"},
        // Two faults: the earlier field is the one named.
        {[](TMouseProfileInfo& p) {
             p.ConfigInfo.ReportRate = 0;
             p.ConfigInfo.ButtonFuncInfo[7].DeviceFunctionCode = 99;
         },
         "button 8: function code 99"},
    };
    // Each case starts again from a sound profile, so only its own damage is present.
    for (const auto& c : cases) {
        auto p = handWritten();
        c.damage(*p);
        const auto bad = FirstBadProfileField(*p);
        // ASSERT ends this case when nothing is reported, because dereferencing an empty bad below
        // is not allowed.
        ASSERT_TRUE(bad.has_value()) << c.message;
        // rfind at position 0 returns 0 only when the answer starts with the expected text, so
        // details after it may vary.
        EXPECT_EQ(bad->rfind(c.message, 0), 0u) << *bad;
    }
}

// With a right version and every other byte zero, the button count is named. So no check that runs
// before it fails on an all-zero body.
TEST(ProfileValidation, AZeroBodyBehindAValidHeaderIsRefused) {
    auto p = std::make_unique<TMouseProfileInfo>();
    std::memset(p.get(), 0, sizeof *p);
    p->ProfileHeader.FFileVersion = 259;
    EXPECT_EQ(FirstBadProfileField(*p), "button count is 0, outside 9..15");
}

}  // namespace
}  // namespace orn
