/*
 * Tests the factory-default restore routines. Each game profile is checked against hand-written
 * tables, and restores over prefilled records show which bytes survive. The file also covers the
 * test profile, the stream variants, the mapping from locale to language id and the order of the
 * environment variables it reads. It checks the all-settings record, the settings group with its
 * macro folders, and the partial CPI and light/report resets. Each fill pattern (0x5C, 0x77, 0x33,
 * 0x41) marks bytes a routine leaves alone, and zero-filled records let a byte scan catch any
 * stray write.
 */
#include "common/storage/FactoryDefaults.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "common/records/WideText.h"
#include "tests/storage/FactoryProfileTables.h"
#include "tests/storage/TempHome.h"

namespace orn {
namespace {

using test::TempHome;

// Slots 0..4 map to profiles 1..5. The record is allocated with make_unique<T>(), which
// value-initializes it, so a plain record starts as all zero bytes. ExpectFactoryProfile needs
// this, because it reports any nonzero byte it does not account for.
TEST(FactoryDefaults, EachGameProfileOverZeroBytesMatchesTheTable) {
    for (int slot = 0; slot < 5; ++slot) {
        auto p = std::make_unique<TMouseProfileInfo>();
        RestoreGameProfileDefaults(*p, slot, 45000.25);
        test::ExpectFactoryProfile(*p, slot, 45000.25);
    }
}

TEST(FactoryDefaults, RestoreOverAnExistingProfileKeepsWhatItDoesNotOwn) {
    auto p = std::make_unique<TMouseProfileInfo>();
    // After the restore, any byte still reading 0x5C was not written by it.
    std::memset(p.get(), 0x5C, sizeof *p);
    RestoreGameProfileDefaults(*p, 2, 1.0);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(p.get());
    // Macros of the profile stay.
    for (std::size_t i = 89532; i < 89532 + 26884; ++i) ASSERT_EQ(bytes[i], 0x5C) << i;
    // Positions 10..14 stay whole.
    for (std::size_t i = buttonOffsetInProfile(10); i < buttonOffsetInProfile(15); ++i) ASSERT_EQ(bytes[i], 0x5C) << i;
    // Position 9: first 3904 bytes cleared, identifying tail kept.
    const std::size_t b9 = buttonOffsetInProfile(9);
    // Position 9 lies past the nine positions the factory table defines (0..8), yet its leading
    // bytes are still zeroed. Clearing therefore reaches one entry beyond the written positions.
    for (std::size_t i = b9; i < b9 + 3904; ++i) ASSERT_EQ(bytes[i], 0) << i;
    // Only the 20 bytes from offset 3904 to 3924 within the entry keep the fill.
    for (std::size_t i = b9 + 3904; i < b9 + 3924; ++i) ASSERT_EQ(bytes[i], 0x5C) << i;
    // Position 3 (a single key): payload set, other fields of the first 3904 bytes cleared.
    const TBUTTONFUNCINFO& b3 = p->ConfigInfo.ButtonFuncInfo[3];
    // Slot 2 is profile 3. Its position 3 is a single-key entry, and kFactoryProfiles lists 164
    // for it.
    EXPECT_EQ(b3.SingleKeyInfo.nKeyValue1, 164);
    // The combo modifier reads 0 rather than 0x5C because it sits in the cleared leading region of
    // the entry.
    EXPECT_EQ(b3.ComboKeyInfo.nModifier, 0);
    EXPECT_EQ(b3.pad3909[0], 0x5C);  // padding after FunctionType is not written
    // Fields no handler writes keep their bytes.
    EXPECT_EQ(p->ConfigInfo.HWheelSpeed, 0x5C5C);
    EXPECT_EQ(p->ConfigInfo.LEDConfig.BREATH_SECOND, 0x5C);
    // CPIState[5] lies past the five CPI states the profile sets (0..4), so both bytes of its X
    // keep the fill and read 0x5C5C.
    EXPECT_EQ(p->ConfigInfo.CPIState[5].X, 0x5C5C);
}

// The record starts as 0x77 everywhere. Fields the test profile never sets, such as
// ButtonFuncInfo[10] and the macro count, still come back 0, which shows a full clear happens
// first.
TEST(FactoryDefaults, TestProfileClearsTheRecordFirst) {
    auto p = std::make_unique<TMouseProfileInfo>();
    std::memset(p.get(), 0x77, sizeof *p);
    RestoreTestProfileDefaults(*p, 2.5);
    const TMOUSECONFIGINFO& c = p->ConfigInfo;
    EXPECT_EQ(p->ProfileHeader.FFileVersion, 259);
    EXPECT_EQ(p->ProfileHeader.FProfileUID.DataTime, 2.5);
    // Codes for positions 3 and 4 are swapped relative to counting order (5 then 4).
    const Integer codes[5] = {1, 2, 3, 5, 4};
    for (int pos = 0; pos < 5; ++pos) {
        EXPECT_EQ(c.ButtonFuncInfo[pos].FunctionType, 1);
        EXPECT_EQ(c.ButtonFuncInfo[pos].FunctionIndex, pos);
        EXPECT_EQ(c.ButtonFuncInfo[pos].DeviceFunctionCode, codes[pos]);
        EXPECT_EQ(c.ButtonFuncInfo[pos].MenuItemId, 0);
    }
    // Positions 5..9 share type 11, index 14 and code 19, and differ only in a three-byte mask.
    // The masks are 32, 64 and 128 in byte 0, then 1 and 2 in byte 1. memcmp compares exactly
    // those 3 bytes.
    const Byte masks[5][3] = {{32, 0, 0}, {64, 0, 0}, {128, 0, 0}, {0, 1, 0}, {0, 2, 0}};
    for (int pos = 5; pos <= 9; ++pos) {
        const TBUTTONFUNCINFO& b = c.ButtonFuncInfo[pos];
        EXPECT_EQ(b.ButtonIndex, pos);
        EXPECT_EQ(b.FunctionType, 11);
        EXPECT_EQ(b.FunctionIndex, 14);
        EXPECT_EQ(b.DeviceFunctionCode, 19);
        EXPECT_EQ(0, std::memcmp(b.ButtonMask, masks[pos - 5], 3)) << pos;
    }
    // Ten buttons here (positions 0..9), against 9 in the factory game profiles.
    EXPECT_EQ(c.ButtonCount, 10);
    EXPECT_EQ(c.ReportRate, 125);
    EXPECT_EQ(c.CurrentCPIIndex, 1);
    EXPECT_EQ(c.CPIState[4].X, 16400);
    EXPECT_EQ(c.LEDConfig.R, 255);
    EXPECT_EQ(c.LEDConfig.G, 0);
    EXPECT_EQ(c.LEDConfig.BREATH_SPEED, 2);
    EXPECT_EQ(c.ButtonFuncInfo[10].ButtonIndex, 0);  // cleared, not kept
    EXPECT_EQ(p->MacroKeyInfoList.nMacroInfoCount, 0);
    EXPECT_EQ(p->OtherConfig.Nologo, 0);

    std::vector<std::uint8_t> empty;
    // An empty stream stays empty: the test-profile stream routine does not grow a zero-length
    // buffer.
    RestoreTestProfileStream(empty, 1.0);
    EXPECT_TRUE(empty.empty());
}

// A 1000-byte stream is grown to the full record size before the handler writes. The original
// bytes the handler does not write survive.
TEST(FactoryDefaults, ShortStreamIsGrownBeforeTheHandlerWrites) {
    std::vector<std::uint8_t> s(1000, 0x11);
    RestoreGameProfileStream(s, 0, 3.0);
    ASSERT_EQ(s.size(), sizeof(TMouseProfileInfo));
    TMouseProfileInfo p;
    // The vector holds bytes, not a record object, so it is copied into a local record for typed
    // field access.
    std::memcpy(&p, s.data(), sizeof p);
    EXPECT_EQ(p.ConfigInfo.ButtonCount, 9);
    EXPECT_EQ(s[100], 0x11);  // the first 1000 bytes outside the handler's fields stay
}

// Encoding and @ suffixes are ignored. zh_HK gets its own id, 0C04, while bare "zh" maps like
// zh_CN. "C", "POSIX", the empty name and the unknown "xx_YY" all fall back to 0409.
TEST(FactoryDefaults, LanguageIdentifiersFromLocaleNames) {
    const struct {
        const char* locale;
        const char* id;
    } cases[] = {{"zh_CN.UTF-8", "0804"}, {"zh_TW.UTF-8", "0404"}, {"en_US.UTF-8", "0409"}, {"en_US", "0409"},
                 {"C", "0409"},           {"POSIX", "0409"},       {"", "0409"},            {"de_DE@euro", "0407"},
                 {"zh", "0804"},          {"en", "0409"},          {"ja_JP.UTF-8", "0411"}, {"zh_HK.UTF-8", "0C04"},
                 {"fr_FR", "040C"},       {"xx_YY", "0409"}};
    for (const auto& c : cases) EXPECT_EQ(LangIDFromLocaleName(c.locale), c.id) << c.locale;
}

// An empty LC_ALL is skipped, so LC_MESSAGES wins over LANG. A non-empty LC_ALL wins over both.
// After both are unset, LANG decides. LANG remains en_US.UTF-8 in this process afterwards.
TEST(FactoryDefaults, SystemLanguageFollowsLcAllThenLcMessagesThenLang) {
    ::setenv("LC_ALL", "", 1);
    ::setenv("LC_MESSAGES", "zh_TW.UTF-8", 1);
    ::setenv("LANG", "en_US.UTF-8", 1);
    EXPECT_EQ(GetSystemDefaultLangID(), "0404");
    ::setenv("LC_ALL", "zh_CN.UTF-8", 1);
    EXPECT_EQ(GetSystemDefaultLangID(), "0804");
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_MESSAGES");
    EXPECT_EQ(GetSystemDefaultLangID(), "0409");
}

// 0C04 shares position 0 with 0409; only 0804 and 0404 get their own positions. The 0x33 fill
// shows every checked field is actually written.
TEST(FactoryDefaults, AllSettingsRecord) {
    const struct {
        const char* id;
        Byte position;
    } cases[] = {{"0804", 1}, {"0404", 2}, {"0409", 0}, {"0C04", 0}};
    for (const auto& c : cases) {
        auto a = std::make_unique<TALLGAMESINFO>();
        std::memset(a.get(), 0x33, sizeof *a);
        RestoreAllSettingsDefaults(*a, c.id);
        EXPECT_EQ(a->CurrentLanguage, c.position) << c.id;
        EXPECT_EQ(a->CurrentGame, 0);
        EXPECT_EQ(a->Allgameset[0].ItemFlag, 1);
        for (int s = 1; s < 5; ++s) EXPECT_EQ(a->Allgameset[s].ItemFlag, 0);
        // The range-for covers the whole array, so every entry must have StorageKind and
        // FilePath[0] zeroed.
        for (const auto& e : a->Allgameset) {
            EXPECT_EQ(e.StorageKind, 0);
            EXPECT_EQ(e.FilePath[0], 0);
        }
    }
}

// The folder ends in "/", and MacroPath adds another. For example, ".../Profile/" gives
// ".../Profile//Game1_Macros", which still resolves to the directory checked below.
TEST(FactoryDefaults, SettingsGroupNamesSlotsAfterThePrefixAndCreatesTheirFolders) {
    TempHome home;
    TOptionsFromConfigFile o;
    o.ProfileNamePrefix = "Game";
    o.ProfileRegFolder = "software\\GameMouse";
    const std::string folder = (home.docs() / "Profile").string() + "/";
    auto g = std::make_unique<TProfileSettingGroup>();
    std::memset(g.get(), 0x41, sizeof *g);
    RestoreSettingGroupDefaults(*g, o, folder);
    EXPECT_EQ(g->CurrentProfileGroup, 0);
    // The 0x41 fill proves these two group indices are written as 0 and 1.
    EXPECT_EQ(g->ProfileIndexOfProfileGroup[0], 0);
    EXPECT_EQ(g->ProfileIndexOfProfileGroup[1], 1);
    for (int s = 0; s < 5; ++s) {
        const TProfileSetting& e = g->ProfileSettingList[s];
        const std::string n = std::to_string(s + 1);
        EXPECT_EQ(wideToUtf8(e.FileName), "Game" + n + ".gpf");
        EXPECT_EQ(wideToUtf8(e.KeyPath), "software\\GameMouse");
        EXPECT_EQ(wideToUtf8(e.FilePath), folder);
        EXPECT_EQ(wideToUtf8(e.MacroPath), folder + "/Game" + n + "_Macros");
        EXPECT_EQ(e.StorageKind, 0);
        EXPECT_EQ(e.ItemFlag, 0);
        EXPECT_TRUE(std::filesystem::is_directory(home.docs() / "Profile" / ("Game" + n + "_Macros")));
    }
}

// Slot 4 starts with five enabled CPI states and UseDiffentXY 1. After the reset, the first four
// read 1000..8200 with UseDiffentXY 0, and the fifth is zeroed and disabled while UseDiffentXY[4]
// stays 1. CPILevel keeps the 7 set above.
TEST(FactoryDefaults, WorkingCopyResets) {
    auto p = std::make_unique<TMouseProfileInfo>();
    RestoreGameProfileDefaults(*p, 4, 1.0);
    p->ConfigInfo.CPILevel = 7;
    RestoreToDefaultCPISetting(*p);
    const TMOUSECONFIGINFO& c = p->ConfigInfo;
    const Word cpi[4] = {1000, 2000, 4000, 8200};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(c.CPIState[i].X, cpi[i]);
        EXPECT_EQ(c.CPIState[i].Enabled, 1);
        EXPECT_EQ(c.UseDiffentXY[i], 0);
    }
    EXPECT_EQ(c.CPIState[4].X, 0);
    EXPECT_EQ(c.CPIState[4].Enabled, 0);
    EXPECT_EQ(c.UseDiffentXY[4], 1);
    EXPECT_EQ(c.CurrentCPIIndex, 1);
    EXPECT_EQ(c.CPILevel, 7);

    // c is a reference, so it sees this reset. ReportRate drops from 500 to 125. The colour,
    // brightness 2 and breath speed 3 match what this slot already had, while the test profile
    // uses breath speed 2.
    RestoreToDefaultLightAndReportAdvancedSetting(*p);
    EXPECT_EQ(c.ReportRate, 125);
    EXPECT_EQ(c.LEDConfig.R, 255);
    EXPECT_EQ(c.LEDConfig.G, 0);
    EXPECT_EQ(c.LEDConfig.B, 0);
    EXPECT_EQ(c.LEDConfig.BRIGHT_LEVEL, 2);
    EXPECT_EQ(c.LEDConfig.BREATH_SPEED, 3);
}

}  // namespace
}  // namespace orn
