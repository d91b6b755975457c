// Apply, read back, compare: the profiles the mouse holds, decoded onto records that share nothing
// with the stored ones, equal the stored profiles in every field the mouse holds.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "common/device/DeviceReadBack.h"
#include "common/records/FieldHelpers.h"
#include "common/records/FunctionCatalogue.h"
#include "common/storage/DMUnit.h"
#include "common/apply/ApplySequence.h"
#include "../device/TestSupport.h"

namespace orn {
namespace {

// The part of a button the mouse holds, with the catalogue row its bytes name; everything else
// zero. The group byte is left out: the factory's Forward and Backward carry another one than
// their row.
TBUTTONFUNCINFO heldPart(const TBUTTONFUNCINFO& b) {
    // Starting from a zeroed record means padding and every field not copied below are equal on
    // both sides, so the byte compare in expectSameOnTheMouse sees only what is copied here.
    TBUTTONFUNCINFO h{};
    h.FunctionIndex = b.FunctionIndex;
    h.DeviceFunctionCode = b.DeviceFunctionCode;
    // Only the union member that the device function code selects is copied; any code without a
    // case keeps just the function index and the code.
    switch (b.DeviceFunctionCode) {
        case kFnClick: h.ClickOption = b.ClickOption; break;
        case kFnConsumer:
            h.ConsumerUsageLo = b.ConsumerUsageLo;
            h.ConsumerUsageHi = b.ConsumerUsageHi;
            break;
        case kFnComboKey: h.ComboKeyInfo = b.ComboKeyInfo; break;
        case kFnSingleKey: h.SingleKeyInfo = b.SingleKeyInfo; break;
        case kFnMacro: {
            const TMACROKEYINFO& m = b.MacroKeyInfo;
            // The menu item id is compared for macros only; for every other kind it stays zero.
            h.MenuItemId = b.MenuItemId;
            h.MacroKeyInfo.nMacroIndex = m.nMacroIndex;
            h.MacroKeyInfo.nLoopRunWhenPressed = m.nLoopRunWhenPressed;
            h.MacroKeyInfo.MacroListCount = m.MacroListCount;
            // The loop count is compared only when the macro does not run while held; with
            // nLoopRunWhenPressed set it stays zero on both sides.
            if (!m.nLoopRunWhenPressed) h.MacroKeyInfo.nLoopCount = m.nLoopCount;
            // Only the first MacroListCount actions are copied, so the unused tail of MacroList
            // stays zero; a count of 5 copies five TMACROKEY entries.
            std::memcpy(h.MacroKeyInfo.MacroList, m.MacroList, sizeof(TMACROKEY) * static_cast<std::size_t>(m.MacroListCount));
            break;
        }
        // Three mask bytes make up the held part of a report-to-PC button.
        case kFnReportToPC: std::memcpy(h.ButtonMask, b.ButtonMask, 3); break;
        case kFnFireKey:
            h.AdvFireKeyInfo = b.AdvFireKeyInfo;
            // For key codes 129 to 132 the key value is zeroed on both sides, so it takes no part
            // in the compare; Profile3's fire key with code 129 is such a case.
            if (b.AdvFireKeyInfo.KeyCode >= 129 && b.AdvFireKeyInfo.KeyCode <= 132) h.AdvFireKeyInfo.KeyValue = {};
            break;
        default: break;
    }
    return h;
}

// Read and stored are compared field by field: the nine buttons through heldPart, then the CPI
// level and current index, the five CPI states, the report rate and the LED block.
void expectSameOnTheMouse(const TMouseProfileInfo& read, const TMouseProfileInfo& stored) {
    const TMOUSECONFIGINFO &r = read.ConfigInfo, &s = stored.ConfigInfo;
    for (int i = 0; i < 9; ++i) {
        const TBUTTONFUNCINFO a = heldPart(r.ButtonFuncInfo[i]), b = heldPart(s.ButtonFuncInfo[i]);
        // On a mismatch the message names the button counted from 1 and both sides' function index
        // and code.
        EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << "button " << i + 1 << ": read function " << a.FunctionIndex
                                                   << " code " << a.DeviceFunctionCode << ", stored " << b.FunctionIndex
                                                   << " code " << b.DeviceFunctionCode;
    }
    EXPECT_EQ(r.CPILevel, s.CPILevel);
    EXPECT_EQ(r.CurrentCPIIndex, s.CurrentCPIIndex);
    // X, Y and Enabled are compared one by one, so padding inside a CPI state plays no part.
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(r.CPIState[k].X, s.CPIState[k].X) << k;
        EXPECT_EQ(r.CPIState[k].Y, s.CPIState[k].Y) << k;
        EXPECT_EQ(r.CPIState[k].Enabled, s.CPIState[k].Enabled) << k;
    }
    EXPECT_EQ(r.ReportRate, s.ReportRate);
    // The LED block is compared as raw bytes, padding included.
    EXPECT_EQ(std::memcmp(&r.LEDConfig, &s.LEDConfig, sizeof r.LEDConfig), 0);
}

// The actions are appended in the order given, and MacroListCount counts them; macroOf({}, 1)
// gives a macro with no actions and a loop count of 1.
TMACROKEYINFO macroOf(std::initializer_list<TMACROKEY> actions, Word loops) {
    TMACROKEYINFO m{};
    for (const TMACROKEY& a : actions) m.MacroList[m.MacroListCount++] = a;
    m.nLoopCount = loops;
    return m;
}

class ReadBack : public test::EmuFixture {
protected:
    void SetUp() override {
        EmuFixture::SetUp();
        ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        ::setenv("XDG_DOCUMENTS_DIR", (dir / "docs").c_str(), 1);
        // An ini holding only an empty options section is written before the manager is built on
        // it.
        std::ofstream(configIni) << "[options]\n";
        TDMOptions o;
        o.configFile = configIni;
        o.registryFile = dir / "registry.sqlite3";
        o.documentsFolder = dir / "docs";
        o.systemLanguageId = "0409";
        dm = std::make_unique<TDM>(o);
        startMouse();
        makeHid();
        // The sleep hook returns at once, so an apply runs without its waits.
        hooks.sleep = [](std::chrono::milliseconds) {};
        // The list is read when the apply calls the hook, not at SetUp, so a test may fill macros
        // later.
        hooks.macroList = [this] { return macros; };
    }
    void TearDown() override {
        dm.reset();
        EmuFixture::TearDown();
    }
    void applyAll() {
        // All five profiles are marked changed, so the apply covers every slot, not just the
        // edited ones.
        for (int i = 0; i < 5; ++i) dm->SetProfileChanged(i, true);
        const ApplyResult r = ApplyToDevice({*dm, *hid, {}, nullptr}, hooks);
        // Both must hold, the outcome applied and the verification passed; otherwise the test
        // stops here.
        ASSERT_EQ(r.outcome, ApplyOutcome::Applied);
        ASSERT_EQ(r.verification, ApplyVerification::Verified);
    }
    // Every slot read onto a record with nothing in common with the stored one.
    void expectRoundTrip() {
        auto stored = std::make_unique<TMouseProfileInfo>();
        auto read = std::make_unique<TMouseProfileInfo>();
        for (int s = 0; s < 5; ++s) {
            SCOPED_TRACE("Profile" + std::to_string(s + 1));
            ASSERT_TRUE(dm->ReadProfileInfo(*stored, s));
            // Zeroing before each slot stops a field that the reader leaves alone from carrying
            // over from the previous slot.
            std::memset(read.get(), 0, sizeof *read);
            const ProfileReading r = ReadProfileFromDevice(*hid, s, *read);
            // A nonzero error stops this profile and prints the block that failed.
            ASSERT_EQ(r.error, 0u) << r.failedBlock;
            // Every macro the mouse holds must decode.
            EXPECT_TRUE(r.unreadableMacros.empty());
            expectSameOnTheMouse(*read, *stored);
        }
    }

    std::unique_ptr<TDM> dm;
    ApplyHooks hooks;
    std::vector<TMACROKEYINFO> macros;
};

// The factory profiles go out and come back with no edits.
TEST_F(ReadBack, TheFiveFactoryProfiles) {
    applyAll();
    expectRoundTrip();
}

// Nine buttons hold at most nine functions: two profiles between them use every kind.
TEST_F(ReadBack, ProfilesUsingEveryFunctionKind) {
    // Macro 0 has no actions and one loop, macro 1 five actions and three loops, macro 2 two
    // actions and zero loops; the macro buttons below refer to them by index.
    macros = {macroOf({}, 1),
              macroOf({{kActionKey, 1, {{'A', 0}}}, {kActionDelay, 0, {{0x2C, 0x01}}}, {kActionKey, 0, {{'A', 0}}},
                       {kActionMouseButton, 1, {{1, 0}}}, {kActionWheel, 0, {{0xFF, 0}}}},
                      3),
              macroOf({{kActionKey, 1, {{0x0D, 1}}}, {kActionMediaKey, 1, {{0xCD, 0}}}}, 0)};
    auto p = std::make_unique<TMouseProfileInfo>();
    // Each call reads the slot's profile, clears one button, sets its position and catalogue row,
    // lets fill set the kind's fields and saves the profile back, so later calls on a slot keep
    // the earlier ones.
    auto set = [&](int slot, int pos, CatalogueIndex row, auto&& fill) {
        ASSERT_TRUE(dm->ReadProfileInfo(*p, slot));
        TBUTTONFUNCINFO& b = p->ConfigInfo.ButtonFuncInfo[pos];
        b = TBUTTONFUNCINFO{};
        b.ButtonIndex = static_cast<Word>(pos);
        SetCatalogueRow(b, row);
        fill(b);
        ASSERT_TRUE(dm->SaveBackToProfileInfo(*p, slot));
    };
    auto none = [](TBUTTONFUNCINFO&) {};
    // The returned filler copies macro index, records the index and the held flag, and sets the
    // menu item id to 1102 + index, so macro 1 gets 1103.
    auto macro = [&](int index, bool held) {
        return [&, index, held](TBUTTONFUNCINFO& b) {
            b.MacroKeyInfo = macros[static_cast<std::size_t>(index)];
            b.MacroKeyInfo.nMacroIndex = static_cast<Word>(index);
            b.MacroKeyInfo.nLoopRunWhenPressed = held ? 1 : 0;
            b.MenuItemId = 1102 + index;
        };
    };
    // Profile3: the mouse buttons, a combo, a single key, a macro, the microphone, a fire key.
    set(2, 0, kCatClick, [](TBUTTONFUNCINFO& b) { b.ClickOption = 0; });
    set(2, 1, kCatMiddleButton, none);
    set(2, 2, kCatClick, [](TBUTTONFUNCINFO& b) { b.ClickOption = 1; });
    set(2, 3, kCatComboKey, [](TBUTTONFUNCINFO& b) { b.ComboKeyInfo = {'T', 0, 0x74, 0, 2 | 4}; });
    set(2, 4, kCatSingleKey, [](TBUTTONFUNCINFO& b) { b.SingleKeyInfo = {0x70, 0}; });  // F1
    set(2, 5, kCatMacro, macro(1, false));
    set(2, 6, kCatMuteMicrophone, [](TBUTTONFUNCINFO& b) { SetButtonMask(b, 6); });
    set(2, 7, kCatFireKey, [](TBUTTONFUNCINFO& b) { b.AdvFireKeyInfo = {3, 20, 129, {}}; });
    set(2, 8, kCatFireKey, [](TBUTTONFUNCINFO& b) { b.AdvFireKeyInfo = {2, 5, 5, {'B', 0}}; });
    // Profile4: the rest.
    set(3, 0, kCatClick, [](TBUTTONFUNCINFO& b) { b.ClickOption = 0; });
    set(3, 1, kCatRightClick, none);
    set(3, 2, kCatDPISwitch, none);
    set(3, 3, kCatDPIPlus, none);
    set(3, 4, kCatDPIMinus, none);
    set(3, 5, kCatProfileSwitch, none);
    set(3, 6, kCatRefresh, [](TBUTTONFUNCINFO& b) { SetConsumerUsage(b, kUsageRefresh); });
    set(3, 7, kCatMacro, macro(2, true));
    set(3, 8, kCatMacro, macro(0, false));
    // Backward, Forward, a Basic and an Advanced shortcut, a media key and Disable: Profile5.
    set(4, 0, kCatBackward, none);
    set(4, 1, kCatForward, none);
    set(4, 2, kCatCopy, [](TBUTTONFUNCINFO& b) { b.ComboKeyInfo = {'C', 0, 0, 0, 2}; });
    set(4, 3, kCatShowDesktop, [](TBUTTONFUNCINFO& b) { b.ComboKeyInfo = {'D', 0, 0, 0, 8}; });
    set(4, 4, kCatVolumeUp, [](TBUTTONFUNCINFO& b) { SetConsumerUsage(b, 0xE9); });
    set(4, 5, kCatDisable, none);
    // The edited Profile3 to Profile5 and the untouched first two are all applied, then read back.
    applyAll();
    expectRoundTrip();
}

}  // namespace
}  // namespace orn
