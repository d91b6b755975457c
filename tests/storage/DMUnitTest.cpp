/*
 * Exercises TDM against a temporary home, covering first start, loading and refusing stored
 * profiles, switching slots, saving to the store and to files, restores, persisted changed marks,
 * and clamping of stored selections. Each start() builds a new TDM over the same TempHome, so
 * dropping one TDM and starting another stands for a new run. Only what reached the store or files
 * survives. Each of the five slots holds one 120928-byte record in its ProfileComponent stream.
 * FCurrentProfileInfo is the working copy of the current slot: the SaveBack calls copy into
 * streams, and the Save...ToRegistry or ...ToFile calls persist them.
 */
#include "common/storage/DMUnit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "common/records/WideText.h"
#include "common/storage/AtomicFile.h"
#include "common/storage/ProfileIdValue.h"
#include "common/storage/StorageError.h"
#include "common/storage/VendorCollection.h"
#include "tests/storage/FactoryProfileTables.h"
#include "tests/storage/TempHome.h"

namespace orn {
namespace {

using test::bytesOf;
using test::TempHome;

// The store matches key and value names without regard to case, as the ProfileIdValue test shows.
constexpr const char* kKey = "software\\OrnTZ740gmmouse";
// One fixed clock value for every start, so factory profiles built in separate starts can be
// checked against the same expectation.
constexpr double kNow = 46000.5;

// Copies a slot's record out of its stream into a heap object; the record is 120928 bytes.
std::unique_ptr<TMouseProfileInfo> slotRecord(TDM& dm, int slot) {
    auto p = std::make_unique<TMouseProfileInfo>();
    dm.ReadProfileInfo(*p, slot);
    return p;
}

class DMTest : public ::testing::Test {
protected:
    TempHome home;
    // Each call is a fresh program start over the same home and database.
    std::unique_ptr<TDM> start(double now = kNow) { return std::make_unique<TDM>(home.options(now)); }
    // A separate handle on the same database, used to see what TDM actually persisted.
    RegistryStore store() { return RegistryStore(home.db()); }
};

TEST_F(DMTest, FirstStartOnAnEmptyHome) {
    auto dm = start();
    // The settings group and the all-settings record are saved at once; game profiles are not.
    {
        RegistryStore s = store();
        EXPECT_EQ(s.valueInfo(kKey, "ProfileSettingGroup.pfd").value().size, 30964u);
        EXPECT_EQ(s.valueInfo(kKey, "allsettings.pfd").value().size, 30954u);
        for (int n = 1; n <= 5; ++n) EXPECT_FALSE(s.valueExists(kKey, "Profile" + std::to_string(n) + ".gpf"));
        EXPECT_FALSE(s.valueExists(kKey, "RecordRPROFILE.pfd"));
    }
    // The five factory profiles are in memory, slot 0 current.
    for (int slot = 0; slot < 5; ++slot) {
        // Each slot's stream holds exactly one record.
        ASSERT_EQ(dm->ProfileComponent(slot)->MemoryStream().size(), 120928u);
        test::ExpectFactoryProfile(*slotRecord(*dm, slot), slot, kNow);
        // Newly built factory profiles carry no changed mark.
        EXPECT_FALSE(dm->IsProfileChanged(slot));
    }
    EXPECT_EQ(dm->FProfileIndex, 0);
    EXPECT_EQ(dm->FProfileGroupIndex, 0);
    EXPECT_EQ(dm->FAllProfileSettingInfo.CurrentGame, 0);
    EXPECT_EQ(dm->FAllProfileSettingInfo.CurrentLanguage, 0);
    // The working copy starts as the exact bytes of slot 0's stream.
    EXPECT_EQ(bytesOf(dm->FCurrentProfileInfo), dm->ProfileComponent(0)->MemoryStream());
    // Storage places of the slots.
    const std::string folder = home.profileFolder().string() + "/";
    for (int s = 0; s < 5; ++s) {
        const TProfileSetting& e = dm->FProfileSettingGroup.ProfileSettingList[s];
        EXPECT_EQ(wideToUtf8(e.FileName), "Profile" + std::to_string(s + 1) + ".gpf");
        EXPECT_EQ(wideToUtf8(e.FilePath), folder);
        // The component and the settings list agree on the profile folder, which is given with a
        // trailing slash.
        EXPECT_EQ(dm->ProfileComponent(s)->FilePath(), folder);
        EXPECT_EQ(dm->ProfileComponent(s)->KeyPath(), kKey);
        // Each slot gets its own ProfileN_Macros folder on first start.
        EXPECT_TRUE(std::filesystem::is_directory(home.profileFolder() / ("Profile" + std::to_string(s + 1) + "_Macros")));
    }
    // Installation options.
    ASSERT_EQ(dm->FOtherConfig.HelpFile.size(), 2u);
    EXPECT_EQ(dm->FOtherConfig.HelpFile[0], (std::pair<std::string, std::string>{"0409", "help/en.html"}));
    EXPECT_EQ(dm->FOtherConfig.HelpFile[1].first, "0804");
    EXPECT_EQ(VendorCollectionUsage().usagePage, 0xFFA0);
    EXPECT_EQ(VendorCollectionUsage().usage, 1);
}

// System language 0404 selects stored interface language index 2.
TEST_F(DMTest, SystemLanguageChoosesTheStoredInterfaceLanguage) {
    TDMOptions o = home.options();
    o.systemLanguageId = "0404";
    TDM dm(o);
    EXPECT_EQ(dm.FAllProfileSettingInfo.CurrentLanguage, 2);
}

// A stored profile that is short, foreign or out of range is not used: every program shows the
// slot's factory profile in its place, says which field is wrong, and the stored bytes stay.
TEST_F(DMTest, ADamagedStoredProfileIsRefusedNamedAndKeptAsStored) {
    // Record-sized and zero except its first two bytes, 0x03 and 0x01, which read as 259
    // little-endian. So the version passes and only the body is at fault.
    std::vector<std::uint8_t> zeroBody(120928, 0);
    zeroBody[0] = 0x03;
    zeroBody[1] = 0x01;
    // The first case is 1000 bytes of 0xAB, too short for a record. Its version reads as
    // 0xABABABAB as a signed 32-bit value, -1414812757, which is the number in the warning.
    const struct {
        const char* value;
        std::vector<std::uint8_t> bytes;
        const char* warning;
    } cases[] = {
        {"Profile1.gpf", std::vector<std::uint8_t>(1000, 0xAB),
         "Profile1: the stored profile is damaged (format version is -1414812757, not 259); "
         "the factory profile is shown in its place"},
        {"Profile2.gpf", zeroBody,
         "Profile2: the stored profile is damaged (button count is 0, outside 9..15); "
         "the factory profile is shown in its place"},
    };
    // Both values are stored before TDM starts, so the warnings come from its start, in slot
    // order.
    for (const auto& c : cases) store().writeBinary(kKey, c.value, c.bytes);
    std::vector<std::string> warnings;
    TDMOptions o = home.options(kNow);
    // Warnings go to this collector instead of the default sink.
    o.warn = [&](const std::string& w) { warnings.push_back(w); };
    TDM dm(o);
    EXPECT_EQ(warnings, (std::vector<std::string>{cases[0].warning, cases[1].warning}));
    for (int slot = 0; slot < 2; ++slot) {
        SCOPED_TRACE(slot);
        auto p = slotRecord(dm, slot);
        test::ExpectFactoryProfile(*p, slot, kNow);
        EXPECT_TRUE(dm.SlotDamage(slot).has_value());
        // The damaged bytes stay in the store unchanged; only the slot in memory holds the factory
        // profile.
        EXPECT_EQ(store().readBinary(kKey, cases[slot].value), cases[slot].bytes);
    }
    // Slot 2 had nothing stored and reports no damage.
    EXPECT_FALSE(dm.SlotDamage(2).has_value());
}

TEST_F(DMTest, LongStoredProfileIsCutToTheRecord) {
    // Takes a valid slot 1 stream from a throwaway start and pads it with 0x42 to 130000 bytes.
    std::vector<std::uint8_t> big = start()->ProfileComponent(1)->MemoryStream();
    big.resize(130000, 0x42);
    store().writeBinary(kKey, "Profile2.gpf", big);
    auto dm = start();
    ASSERT_TRUE(dm->SwitchToProfile(1));
    // Only the first 120928 bytes become the record.
    EXPECT_EQ(bytesOf(dm->FCurrentProfileInfo), std::vector<std::uint8_t>(big.begin(), big.begin() + 120928));
    // Writing back keeps the extra stored bytes beyond the record.
    dm->SaveCurrentProfileInfoToRegistry();
    EXPECT_EQ(store().readBinary(kKey, "Profile2.gpf"), big);
}

TEST_F(DMTest, LoadedBytesRoundTripUnchangedIncludingUnusedAreas) {
    // A sound profile with every opaque area filled: FunctionList, ApplicationList, the paths.
    std::vector<std::uint8_t> b = start()->ProfileComponent(2)->MemoryStream();
    // Each pair is an offset and a length. Filling them with position-dependent bytes (i*13+1)
    // shows whether a load followed by a save drops or rewrites any of them.
    for (const auto& [from, size] : {std::pair{72, 800}, std::pair{872 + 74726, 10260}, std::pair{872 + 85000, 2052},
                                     std::pair{87932, 1600}})
        for (int i = from; i < from + size; ++i) b[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i * 13 + 1);
    store().writeBinary(kKey, "Profile3.gpf", b);
    auto dm = start();
    ASSERT_TRUE(dm->SwitchToProfile(2));
    // Saving the loaded profile unchanged must give back exactly the stored value.
    dm->SaveCurrentProfileInfoToRegistry();
    EXPECT_EQ(store().readBinary(kKey, "Profile3.gpf"), b);
    EXPECT_TRUE(dm->IsProfileChanged(2));
}

TEST_F(DMTest, SwitchingAndWhatSurvivesARestart) {
    auto dm = start();
    // Slots run 0..4. Both 5 and -1 are refused and leave slot 0 current.
    EXPECT_FALSE(dm->SwitchToProfile(5));
    EXPECT_FALSE(dm->SwitchToProfile(-1));
    EXPECT_EQ(dm->FProfileIndex, 0);
    EXPECT_EQ(dm->FAllProfileSettingInfo.CurrentGame, 0);
    ASSERT_TRUE(dm->SwitchToProfile(2));
    EXPECT_EQ(dm->FAllProfileSettingInfo.CurrentGame, 2);
    EXPECT_EQ(dm->FCurrentProfileInfo.ConfigInfo.LEDConfig.B, 255);
    dm.reset();
    dm = start();
    EXPECT_EQ(dm->FProfileIndex, 0);  // not saved with SaveBackAllProfileSettingInfo
    dm->SwitchToProfile(3);
    // Saving the all-settings record is what carries the slot 3 choice into the next start.
    dm->SaveBackAllProfileSettingInfo();
    dm.reset();
    dm = start();
    EXPECT_EQ(dm->FProfileIndex, 3);
    // In these tests each factory profile's CurrentCPIIndex equals its slot, so 3 shows slot 3's
    // record was loaded.
    EXPECT_EQ(dm->FCurrentProfileInfo.ConfigInfo.CurrentCPIIndex, 3);
}

TEST_F(DMTest, SwitchToProfileGroupUsesTheGroupsSlot) {
    auto dm = start();
    // Group 2 is refused; only groups 0 and 1 are accepted here.
    EXPECT_FALSE(dm->SwitchToProfileGroup(2));
    // In the fresh settings group 1 points at slot 1, so switching the group also loads slot 1's
    // record.
    ASSERT_TRUE(dm->SwitchToProfileGroup(1));
    EXPECT_EQ(dm->FProfileGroupIndex, 1);
    EXPECT_EQ(dm->FProfileSettingGroup.CurrentProfileGroup, 1);
    EXPECT_EQ(dm->FProfileIndex, 1);
    EXPECT_EQ(dm->FCurrentProfileInfo.ConfigInfo.CurrentCPIIndex, 1);
}

TEST_F(DMTest, OutOfRangeStoredSelectionsAreClampedToUsableSlots) {
    {
        auto dm = start();
        // Stores group 7, slot indices 9 and -1, and a current game of 9, all outside the five
        // slots and two groups.
        dm->FProfileSettingGroup.CurrentProfileGroup = 7;
        dm->FProfileSettingGroup.ProfileIndexOfProfileGroup[0] = 9;
        dm->FProfileSettingGroup.ProfileIndexOfProfileGroup[1] = -1;
        dm->SaveProfileGroupSettingInfoToRegistry();
        dm->FAllProfileSettingInfo.CurrentGame = 9;
        dm->uiProfileAllSettingInfo.WriteRecord(dm->FAllProfileSettingInfo);
        dm->uiProfileAllSettingInfo.SaveStreamToRegistry();
    }
    auto dm = start();
    // On start the selections are clamped: the group becomes 0, group 0's slot becomes 0, group
    // 1's slot becomes 1 and the current game becomes 0.
    EXPECT_EQ(dm->FProfileGroupIndex, 0);
    EXPECT_EQ(dm->FProfileSettingGroup.ProfileIndexOfProfileGroup[0], 0);
    EXPECT_EQ(dm->FProfileSettingGroup.ProfileIndexOfProfileGroup[1], 1);
    EXPECT_EQ(dm->FProfileIndex, 0);
    EXPECT_EQ(dm->FAllProfileSettingInfo.CurrentGame, 0);
    EXPECT_EQ(dm->FCurrentProfileInfo.ProfileHeader.FFileVersion, 259);  // not left empty
    // The stored bytes themselves are not rewritten by a start.
    TProfileSettingGroup g{};
    const auto stored = store().readBinary(kKey, "ProfileSettingGroup.pfd").value();
    std::memcpy(&g, stored.data(), sizeof g);
    EXPECT_EQ(g.CurrentProfileGroup, 7);
}

TEST_F(DMTest, SaveToFileWritesTheLastWrittenBackState) {
    auto dm = start();
    const auto before = dm->ProfileComponent(0)->MemoryStream();
    dm->FCurrentProfileInfo.ConfigInfo.ReportRate = 1000;  // edit not written back
    const auto file = home.docs() / "out" / "a.gpf";
    // The file gets the slot's stream, not the edit still sitting in FCurrentProfileInfo.
    ASSERT_TRUE(dm->SaveCurrentProfileInfoToFile(file));
    EXPECT_EQ(readWholeFile(file), before);
    // Writing back copies the edit into slot 0's stream and marks the slot changed, so the next
    // file save carries the edit.
    dm->SaveBackToCurrentProfileInfo();
    EXPECT_TRUE(dm->IsProfileChanged(0));
    ASSERT_TRUE(dm->SaveCurrentProfileInfoToFile(file));
    EXPECT_EQ(readWholeFile(file), bytesOf(dm->FCurrentProfileInfo));
}

TEST_F(DMTest, FileStoredSlotIsCreatedWhenMissingAndLoadedWhenPresent) {
    // Slot 1 is switched to file storage under a folder outside the default places.
    const auto files = home.profileFolder() / "files";
    std::filesystem::create_directories(files);
    {
        auto dm = start();
        TProfileSetting& e = dm->FProfileSettingGroup.ProfileSettingList[1];
        // StorageKind 1 stores the slot in the file named by FilePath and FileName; the check at
        // the end shows the store gets no value for it.
        e.StorageKind = 1;
        utf8ToWide(e.FilePath, files.string() + "/");
        utf8ToWide(e.FileName, "mine.gpf");
        dm->SaveProfileGroupSettingInfoToRegistry();
    }
    {
        // A different clock value shows the created file holds a newly built factory profile for
        // slot 1.
        auto dm = start(1234.0);
        ASSERT_TRUE(std::filesystem::exists(files / "mine.gpf"));
        TMouseProfileInfo p{};
        const auto bytes = readWholeFile(files / "mine.gpf");
        // The created file is exactly one record long.
        ASSERT_EQ(bytes.size(), sizeof p);
        std::memcpy(&p, bytes.data(), sizeof p);
        test::ExpectFactoryProfile(p, 1, 1234.0);
    }
    std::vector<std::uint8_t> custom = start()->ProfileComponent(3)->MemoryStream();
    custom[500] = 0x99;  // inside FunctionList, which nothing interprets
    TempHome::writeBytes(files / "mine.gpf", custom);
    auto dm = start();
    // A present file is loaded byte for byte, and nothing is written to the store under its name.
    EXPECT_EQ(dm->ProfileComponent(1)->MemoryStream(), custom);
    EXPECT_FALSE(store().valueExists(kKey, "mine.gpf"));
}

// Stored places that are no file in the profile folder fall back to the profile folder and the
// slot's default name, with a warning; nothing is written anywhere else.
TEST_F(DMTest, UnusableStoredFilePlacesFallBackToTheProfileFolder) {
    const auto outside = home.root() / "outside";
    std::filesystem::create_directories(outside);
    // Each row gives a slot a folder and name that is not a plain file directly in the profile
    // folder. The rows cover an empty folder, a name with a path in it, a foreign folder, a folder
    // that climbs out, and '..' as the name.
    const struct {
        int slot;
        std::string folder, name;
    } cases[] = {
        {0, "", "Profile1.gpf"},                                              // empty folder
        {1, home.profileFolder().string() + "/", "../../escaped.gpf"},         // a path as name
        {2, outside.string() + "/", "Profile3.gpf"},                           // another folder
        {3, home.profileFolder().string() + "/../../outside/", "Profile4.gpf"},  // climbs out
        {4, home.profileFolder().string() + "/", ".."},
    };
    {
        auto dm = start();
        for (const auto& c : cases) {
            TProfileSetting& e = dm->FProfileSettingGroup.ProfileSettingList[c.slot];
            e.StorageKind = 1;
            utf8ToWide(e.FilePath, c.folder);
            utf8ToWide(e.FileName, c.name);
        }
        dm->SaveProfileGroupSettingInfoToRegistry();
    }
    std::vector<std::string> warnings;
    TDMOptions o = home.options();
    o.warn = [&](const std::string& w) { warnings.push_back(w); };
    TDM dm(o);
    // One warning per slot, each in the form shown for slot 0.
    ASSERT_EQ(warnings.size(), 5u);
    EXPECT_EQ(warnings[0], "Profile1: the stored profile file \"Profile1.gpf\" is not a file in the profile folder; using \"" +
                               home.profileFolder().string() + "/Profile1.gpf\"");
    for (int s = 0; s < 5; ++s) {
        const std::string name = "Profile" + std::to_string(s + 1) + ".gpf";
        EXPECT_EQ(dm.ProfileComponent(s)->FilePath(), home.profileFolder().string() + "/") << s;
        EXPECT_EQ(dm.ProfileComponent(s)->FileName(), name) << s;
        // The fallback file is created in the profile folder for every slot.
        EXPECT_TRUE(std::filesystem::exists(home.profileFolder() / name)) << s;
        // The settings list itself is rewritten with the default name.
        EXPECT_EQ(wideToUtf8(dm.FProfileSettingGroup.ProfileSettingList[s].FileName), name);
    }
    // A later save of every slot to file writes nothing in the foreign folder and nothing at the
    // escaped name.
    dm.SaveBackAllProfileInfoToFile();
    EXPECT_TRUE(std::filesystem::is_empty(outside));
    EXPECT_FALSE(std::filesystem::exists(home.root() / "escaped.gpf"));
    EXPECT_FALSE(std::filesystem::exists(home.docs() / "escaped.gpf"));
}

TEST_F(DMTest, MacroIndexListInOrderOfFirstAppearance) {
    auto dm = start();
    // Sets one button position of a slot to a macro with the given index and writes the record
    // back into the slot.
    auto setMacro = [&](int slot, int pos, Word index) {
        auto p = slotRecord(*dm, slot);
        p->ConfigInfo.ButtonFuncInfo[pos].FunctionType = kFuncTypeMacro;
        p->ConfigInfo.ButtonFuncInfo[pos].MacroKeyInfo.nMacroIndex = index;
        dm->SaveBackToProfileInfo(*p, slot);
    };
    // Slot 0 uses macro 3 twice and slot 2 uses macro 1. The list keeps each index once, in the
    // order first met: 3, then 1.
    setMacro(0, 3, 3);
    setMacro(0, 5, 3);
    setMacro(2, 4, 1);
    setMacro(3, 12, 7);  // beyond ButtonCount 9: not in use
    EXPECT_EQ(dm->GetAllProfilesMacroIndexList(), (std::vector<int>{3, 1}));
    // A stored ButtonCount above 15 walks the 15 positions only.
    auto p = slotRecord(*dm, 4);
    // A count of 400 is cut to the 15 stored positions, so the macro 9 at position 14 is still
    // found.
    p->ConfigInfo.ButtonCount = 400;
    p->ConfigInfo.ButtonFuncInfo[14].FunctionType = kFuncTypeMacro;
    p->ConfigInfo.ButtonFuncInfo[14].MacroKeyInfo.nMacroIndex = 9;
    // Macro 8 on the vertical wheel does not appear in the result, so only ButtonFuncInfo
    // positions are walked.
    p->ConfigInfo.VWheelButtonFuncInfo[0].FunctionType = kFuncTypeMacro;
    p->ConfigInfo.VWheelButtonFuncInfo[0].MacroKeyInfo.nMacroIndex = 8;
    dm->SaveBackToProfileInfo(*p, 4);
    EXPECT_EQ(dm->GetAllProfilesMacroIndexList(), (std::vector<int>{3, 1, 9}));
}

TEST_F(DMTest, CorruptRegistryStopsTheStartAndIsNeverOverwritten) {
    std::filesystem::create_directories(home.db().parent_path());
    // 20000 patterned bytes (i*7+3) that the store cannot open as a database.
    std::vector<std::uint8_t> garbage(20000);
    for (std::size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<std::uint8_t>(i * 7 + 3);
    TempHome::writeBytes(home.db(), garbage);
    // start must throw; reaching FAIL means TDM started over the corrupt file.
    try {
        start();
        FAIL() << "start-up succeeded over a corrupt database";
    } catch (const StorageError& e) {
        // The error message names the database path.
        EXPECT_NE(std::string(e.what()).find(home.db().string()), std::string::npos) << e.what();
    }
    // The failed start leaves the file byte for byte as it was.
    EXPECT_EQ(readWholeFile(home.db()), garbage);
}

TEST_F(DMTest, WrongTypeOfStoredRecordIsAnErrorNotADefault) {
    // A DWORD where the binary all-settings record belongs makes start throw rather than fall back
    // to defaults, and the stored 5 is left as it was.
    store().writeDword(kKey, "allsettings.pfd", 5);
    EXPECT_THROW(start(), StorageError);
    EXPECT_EQ(store().readDword(kKey, "allsettings.pfd").value_or(0), 5u);
}

TEST_F(DMTest, RestoresAreByteIdenticalWhateverTheirOrder) {
    // An all-zero Profile4 fails the version check, so slot 3 also starts from its factory profile
    // in both TDMs.
    store().writeBinary(kKey, "Profile4.gpf", std::vector<std::uint8_t>(120928, 0));
    auto a = start();
    auto b = start();
    // Dirty every slot the same way in both, then restore in different orders.
    for (TDM* dm : {a.get(), b.get()})
        for (int s = 0; s < 5; ++s) {
            auto p = slotRecord(*dm, s);
            // Filling the first eight buttons with 0x66 and setting report rate 250 dirties every
            // slot the same way in both TDMs.
            std::memset(&p->ConfigInfo.ButtonFuncInfo[0], 0x66, 8 * sizeof(TBUTTONFUNCINFO));
            p->ConfigInfo.ReportRate = 250;
            dm->SaveBackToProfileInfo(*p, s);
        }
    // a restores all slots at once while b restores them one by one in a shuffled order. The
    // streams must then match byte for byte.
    a->RestoreAllProfileInfoToDefault();
    for (int s : {4, 2, 0, 3, 1}) b->RestoreProfileInfoToDefault(s);
    for (int s = 0; s < 5; ++s) {
        EXPECT_EQ(a->ProfileComponent(s)->MemoryStream(), b->ProfileComponent(s)->MemoryStream()) << s;
        EXPECT_TRUE(a->IsProfileChanged(s));
        EXPECT_TRUE(b->IsProfileChanged(s));
    }
    // After restoring all, the working copy again equals slot 0's stream.
    EXPECT_EQ(bytesOf(a->FCurrentProfileInfo), a->ProfileComponent(0)->MemoryStream());
}

TEST_F(DMTest, RestoreOperationsAndTheirFlags) {
    auto dm = start();
    // Report rate 125 is written back to slot 0 and its flag cleared, so the effects of each
    // restore can be seen.
    dm->FCurrentProfileInfo.ConfigInfo.ReportRate = 125;
    dm->SaveBackToCurrentProfileInfo();
    dm->SetProfileChanged(0, false);
    // Restoring the current slot by index does not reload the working copy.
    ASSERT_TRUE(dm->RestoreProfileInfoToDefault(0));
    EXPECT_EQ(dm->FCurrentProfileInfo.ConfigInfo.ReportRate, 125);
    // The restore sets the changed flag again even though the working copy was kept.
    EXPECT_TRUE(dm->IsProfileChanged(0));
    EXPECT_FALSE(dm->RestoreProfileInfoToDefault(5));
    dm->RestoreCurrentProfileInfoToDefault();
    // Restoring the current profile also reloads the working copy, giving back the factory 500.
    EXPECT_EQ(dm->FCurrentProfileInfo.ConfigInfo.ReportRate, 500);
    // A group whose slot is not current: stream only, no flag.
    EXPECT_FALSE(dm->RestoreProfileGroupToDefault(2));
    ASSERT_TRUE(dm->RestoreProfileGroupToDefault(1));
    EXPECT_FALSE(dm->IsProfileChanged(1));
    // Flag access outside 0..4 throws std::out_of_range.
    EXPECT_THROW(dm->SetProfileChanged(5, true), std::out_of_range);
    EXPECT_THROW((void)dm->IsProfileChanged(-1), std::out_of_range);
    // Settings group restore saves it but leaves the in-memory copy.
    dm->FProfileSettingGroup.CurrentProfileGroup = 1;
    dm->SaveProfileGroupSettingInfoToRegistry();
    dm->RestoreProfileSettingGroupToDefault();
    EXPECT_EQ(dm->FProfileSettingGroup.CurrentProfileGroup, 1);
    const auto stored = store().readBinary(kKey, "ProfileSettingGroup.pfd").value();
    EXPECT_EQ(stored[0], 0);
}

// The marks live in the store beside the profiles: a slot saved while flagged, or whose stored bytes
// changed, is still marked in the next run until it was written to the mouse.
TEST_F(DMTest, ChangedMarksOutliveTheRunUntilTheSlotReachedTheMouse) {
    {
        auto dm = start();
        dm->SwitchToProfile(2);
        dm->FCurrentProfileInfo.ConfigInfo.ReportRate = 125;
        dm->SaveBackToCurrentProfileInfo();  // written back, never saved
    }
    // A write-back without a save leaves no mark, so no slot is marked in the next run.
    for (int s = 0; s < 5; ++s) EXPECT_FALSE(start()->IsProfileChanged(s)) << s;
    {
        auto dm = start();
        dm->SwitchToProfile(2);
        dm->FCurrentProfileInfo.ConfigInfo.ReportRate = 125;
        dm->SaveCurrentProfileInfoToRegistry();  // saved through the cancel question
    }
    // ProfileChanged.pfd holds one byte per slot, and only slot 2 is marked.
    EXPECT_EQ(store().readBinary(kKey, "ProfileChanged.pfd"), (std::vector<std::uint8_t>{0, 0, 1, 0, 0}));
    {
        auto dm = start();
        EXPECT_FALSE(dm->IsProfileChanged(0));
        EXPECT_TRUE(dm->IsProfileChanged(2));
        // Stored bytes that change without a flag: marked for the next run, not flagged in this one.
        auto p = slotRecord(*dm, 3);
        p->ConfigInfo.PointerSpeed = 4;
        dm->SaveBackToProfileInfo(*p, 3);
        dm->SaveProfileInfoToRegistry(3);
        EXPECT_FALSE(dm->IsProfileChanged(3));
        dm->SetProfileChanged(2, false);  // written to the mouse
    }
    // Slot 2's mark is cleared by the write to the mouse, and slot 3 is marked because its stored
    // bytes changed.
    EXPECT_EQ(store().readBinary(kKey, "ProfileChanged.pfd"), (std::vector<std::uint8_t>{0, 0, 0, 1, 0}));
    {
        auto dm = start();
        EXPECT_FALSE(dm->IsProfileChanged(2));
        EXPECT_TRUE(dm->IsProfileChanged(3));
        dm->SetProfileChanged(3, false);
        dm->SaveBackAllProfileInfoToRegistry();  // the same bytes again (the others were created above)
        // Saving slot 3's unchanged bytes again does not mark it.
        dm->SaveProfileInfoToRegistry(3);
    }
    // Slots 0, 1 and 4 were first stored by the save of all: created values are changes.
    EXPECT_EQ(store().readBinary(kKey, "ProfileChanged.pfd"), (std::vector<std::uint8_t>{1, 1, 0, 0, 1}));
    {
        auto dm = start();
        // Clearing slots 0, 1 and 4, then saving the same bytes to store and files, leaves every
        // mark at 0.
        for (int s : {0, 1, 4}) dm->SetProfileChanged(s, false);
        dm->SaveBackAllProfileInfoToRegistry();
        dm->SaveBackAllProfileInfoToFile();
    }
    EXPECT_EQ(store().readBinary(kKey, "ProfileChanged.pfd"), (std::vector<std::uint8_t>{0, 0, 0, 0, 0}));
}

TEST_F(DMTest, ApplySaveSequenceAndTheMonitorsReload) {
    // Runs the apply's save calls in order: the settings, write-back, the current slot to store
    // and file, every slot to file and store, then the settings group.
    auto cfg = start();
    cfg->SwitchToProfile(3);
    cfg->SaveBackAllProfileSettingInfo();
    cfg->FCurrentProfileInfo.ConfigInfo.ReportRate = 1000;
    cfg->SaveBackToCurrentProfileInfo();
    cfg->SaveCurrentProfileInfoToRegistry();
    cfg->SaveCurrentProfileInfoToFile();
    cfg->SaveBackAllProfileInfoToFile();
    cfg->SaveBackAllProfileInfoToRegistry();
    cfg->SaveBackToProfileGroupSettingInfo();
    cfg->SaveProfileGroupSettingInfoToRegistry();
    for (int n = 1; n <= 5; ++n) {
        const auto f = home.profileFolder() / ("Profile" + std::to_string(n) + ".gpf");
        // Afterwards each slot's file and store value hold the same bytes as its stream.
        EXPECT_EQ(readWholeFile(f), cfg->ProfileComponent(n - 1)->MemoryStream());
        EXPECT_EQ(store().readBinary(kKey, f.filename().string()), cfg->ProfileComponent(n - 1)->MemoryStream());
    }
    // A monitor started before the change reloads in its order and sees it.
    TempHome::writeText(home.root() / "unused", "");
    auto mon = start();
    mon->SwitchToProfile(0);
    cfg->FCurrentProfileInfo.ConfigInfo.DoubleClickSpeed = 300;
    cfg->SaveCurrentProfileInfoToRegistry();
    // The reload order is the settings group, all profiles, a switch to the stored current game,
    // then the current profile. After it mon is on slot 3 with both of cfg's edits.
    mon->LoadProfileGroupSettingInfoFromRegistry();
    mon->LoadAllProfileInfoFromRegistry();
    ASSERT_TRUE(mon->SwitchToProfile(mon->FAllProfileSettingInfo.CurrentGame));
    EXPECT_TRUE(mon->LoadCurrentProfileInfoFromRegistry());
    EXPECT_EQ(mon->FProfileIndex, 3);
    EXPECT_EQ(mon->FCurrentProfileInfo.ConfigInfo.ReportRate, 1000);
    EXPECT_EQ(mon->FCurrentProfileInfo.ConfigInfo.DoubleClickSpeed, 300);
}

TEST_F(DMTest, ChangeCurrentProfileFileNameAndPath) {
    auto dm = start();
    const std::string longName = "a-very-long-profile-file-name.gpf";
    ASSERT_TRUE(dm->ChangeCurrentProfileFileNameAndPath(home.docs() / "nowhere" / longName));
    const TProfileSetting& e = dm->FProfileSettingGroup.ProfileSettingList[0];
    // The settings list keeps the first 20 characters of the name.
    EXPECT_EQ(wideToUtf8(e.FileName), longName.substr(0, 20));
    EXPECT_EQ(wideToUtf8(e.FilePath), (home.docs() / "nowhere").string() + "/");
    // The component keeps the full name.
    EXPECT_EQ(dm->ProfileComponent(0)->FileName(), longName);
    EXPECT_EQ(dm->ProfileComponent(0)->FilePath(), home.profileFolder().string() + "/");  // folder missing: kept
    EXPECT_FALSE(store().readBinary(kKey, "ProfileSettingGroup.pfd").value()[12 + 4098] == 'a');
}

TEST_F(DMTest, RecordedMacroAndTestDefaults) {
    auto dm = start();
    TMACROKEYINFO m{};
    m.MacroListCount = 2;
    utf8ToWide(m.szMacroName, "recorded");
    // The recorded macro is stored as 896 bytes while FRecordMacroInfo is left cleared; loading it
    // brings the name back.
    dm->SaveBackRecordMacroInfoToRegistry(m);
    EXPECT_EQ(dm->FRecordMacroInfo.MacroListCount, 0);
    EXPECT_EQ(store().valueInfo(kKey, "RecordRPROFILE.pfd").value().size, 896u);
    dm->LoadRecordMacroInfoFromRegistry();
    EXPECT_EQ(wideToUtf8(dm->FRecordMacroInfo.szMacroName), "recorded");

    // Test defaults fill the default and test records in memory only, and neither value reaches
    // the store.
    dm->InitTestDefaultValue();
    test::ExpectFactoryProfile(dm->FDefaultProfileInfo, 0, kNow);
    EXPECT_EQ(dm->FTestProfileInfo.ConfigInfo.ButtonCount, 10);
    EXPECT_EQ(dm->uiProfileTest.FileName(), "R9800ProfileTest.pfd");
    EXPECT_FALSE(store().valueExists(kKey, "R9800ProfileTest.pfd"));
    EXPECT_FALSE(store().valueExists(kKey, "R9800ProfileDef.pfd"));
}

TEST_F(DMTest, DocumentFoldersAreCreatedOnDemand) {
    TDMOptions o = home.options();
    // A documents folder that does not exist yet. By the time the macro database path is returned,
    // Profile/MacroDB exists under it.
    o.documentsFolder = home.root() / "fresh" / "Documents";  // a new home without the folder
    TDM dm(o);
    EXPECT_EQ(dm.GetPersonalDocumentMacroDatabasePath(),
              (home.root() / "fresh" / "Documents" / "Profile" / "MacroDB").string() + "/MacroSet.MSDB");
    EXPECT_TRUE(std::filesystem::is_directory(home.root() / "fresh" / "Documents" / "Profile" / "MacroDB"));
}

}  // namespace
}  // namespace orn

namespace orn {
namespace {

// WriteProfileIDValue writes a DWORD ProfileID only when the key already exists and the slot is
// 0..4. It returns false otherwise and does not create the key.
TEST(ProfileIdValue, WrittenOnlyUnderAnExistingKey) {
    test::TempHome home;
    RegistryStore s(home.db());
    EXPECT_FALSE(WriteProfileIDValue(s, 3));
    EXPECT_FALSE(s.keyExists("software\\OrnTZ740gmmouse"));  // not created by the helper
    // The key is created with different letter case, and the helper still finds it.
    s.openKey("Software\\ORNTZ740GMMOUSE", true);
    EXPECT_TRUE(WriteProfileIDValue(s, 3));
    // The value is stored as four little-endian bytes, the DWORD 3.
    EXPECT_EQ(s.readRaw("software\\OrnTZ740gmmouse", "ProfileID"), (std::vector<std::uint8_t>{3, 0, 0, 0}));
    EXPECT_EQ(s.valueInfo("software\\OrnTZ740gmmouse", "profileid").value().type, RegistryType::Dword);
    // Only a slot 0..4: -1 from a message must not become 4294967295.
    EXPECT_FALSE(WriteProfileIDValue(s, 5));
    EXPECT_FALSE(WriteProfileIDValue(s, 0xFFFFFFFFu));
    // The refused writes leave the earlier 3 in place.
    EXPECT_EQ(s.readDword("software\\OrnTZ740gmmouse", "ProfileID"), 3u);
}

}  // namespace
}  // namespace orn
