// Buttons bound to macros over all five stored profiles of a real profile manager, after each
// kind of change of the macro database, checked against records written out by hand.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <memory>

#include "common/records/WideText.h"
#include "common/storage/DMUnit.h"
#include "macros/MacroBinding.h"
#include "macros/uiMacroSetClass.h"
#include "tests/macros/MacroTestHelpers.h"

namespace orn {
namespace {

using test::TempDir;

// The lengths are counted in UTF-16 units. The button record's name field keeps only the first 30
// units, while the macro's own name keeps the whole text, so k30 just fits and k31 loses one unit.
// k40 is 40 units, for a rename past the field.
const std::u16string k30 = u"Thirty units make up this name";    // 30
const std::u16string k31 = u"Thirty-one units make this name";   // 31
const std::u16string k40 = u"A name of forty units for the field here";

// What one button should hold: bound to `name` at list position `position` with `actions`
// actions, or "Disable" when `name` is empty.
struct Want {
    std::u16string name;
    int position = -1;
    int actions = 0;
};
// A Want with an empty name, which means the button should be the cleared Disable entry.
const Want kDisable{};

// The buttons the fixture binds: {profile, button entry}.
struct Button {
    int profile;
    int entry;
};
// Six buttons over five profiles, with two on profile index 4.
constexpr Button kButtons[] = {{0, 2}, {1, 3}, {2, 3}, {3, 8}, {4, 6}, {4, 8}};

// A profile manager on a fresh folder, a macro set of six macros and six bound buttons.
struct World {
    World() {
        // A minimal config file has to exist before the profile manager is built on the folder.
        std::ofstream(dir.path() / "config.ini") << "[options]\n";
        dm = makeDm();
        db = std::make_unique<TuiMacroSetClass>();
        db->LoadMacrosetDB(dir.path() / "MacroSet.MSDB");
        EXPECT_TRUE(db->CreateNewMacroSet(u"DefaultMacroSet"));
        // Each macro has as many actions as its position + 1, so a copy shows where it came from.
        const std::u16string names[] = {u"A", u"B", u"C", u"D", k30, k31};
        for (int i = 0; i < 6; ++i) {
            EXPECT_TRUE(db->CreateNewMacro(names[i]));
            // Macro i gets i + 1 actions, from A with 1 up to k31 with 6.
            setActions(i, i + 1);
        }
        // Profile index 1 becomes the current profile, the one the working-copy check at the end
        // uses.
        EXPECT_TRUE(dm->SwitchToProfile(1));
        // Profile1 B, Profile2 (current) and Profile3 C, Profile4 D, Profile5 the two long names.
        const int positions[] = {1, 2, 2, 3, 4, 5};
        for (int b = 0; b < 6; ++b) bind(kButtons[b], positions[b]);
        // The change flags set by binding are cleared, so only the changes made by TMacroBinding
        // are seen by the checks.
        for (int p = 0; p < kProfileSlots; ++p) dm->SetProfileChanged(p, false);
        binding = std::make_unique<TMacroBinding>(*dm, *db);
    }

    std::unique_ptr<TDM> makeDm() {
        TDMOptions o;
        o.configFile = dir.path() / "config.ini";
        o.registryFile = dir.path() / "registry.sqlite3";
        o.documentsFolder = dir.path() / "docs";
        o.systemLanguageId = "0409";
        // A fixed clock keeps the profile manager's time the same in every run.
        o.now = [] { return 45000.0; };
        return std::make_unique<TDM>(o);
    }

    void setActions(int position, int count) {
        TuiMacroClass& list = db->CurrentMacroClass();
        list.SetMacroListIndex(position);
        TMACROKEYINFO m = list.GetCurrentMacroKeyItem();
        m.MacroListCount = count;
        // Keys A, B, C and on, alternating press and release starting with a press.
        for (int a = 0; a < count; ++a) m.MacroList[a] = test::key(static_cast<Byte>('A' + a), a % 2 == 0);
        list.SaveBackCurrentMacroKeyInfo(m);
        db->SaveBackCurrentMacroClassDataToCurrentMacroList();
    }

    // As a macro choice in the menu leaves the entry.
    void bind(Button b, int position) {
        // The stored profile record is edited as a menu macro choice would edit it. The entry gets
        // function type 4, index 30, code 17, menu id 1102 + position, both names and a full copy
        // of the macro's key info. For the current profile the working copy is set to the same
        // record so the two start out equal.
        auto rec = std::make_unique<TMouseProfileInfo>();
        EXPECT_TRUE(dm->ReadProfileInfo(*rec, b.profile));
        TBUTTONFUNCINFO& e = rec->ConfigInfo.ButtonFuncInfo[b.entry];
        const TMACROKEYINFO& m = db->CurrentMacroKeyInfoList()[static_cast<std::size_t>(position)];
        e.FunctionType = 4;
        e.FunctionIndex = 30;
        e.DeviceFunctionCode = 17;
        e.MenuItemId = 1102 + position;
        setWide(e.MacroSetName, u"DefaultMacroSet");
        setWide(e.MacroName, wideText(m.szMacroName));
        e.MacroKeyInfo = m;
        EXPECT_TRUE(dm->SaveBackToProfileInfo(*rec, b.profile));
        if (b.profile == dm->FProfileIndex) dm->FCurrentProfileInfo = *rec;
    }

    TBUTTONFUNCINFO stored(Button b) {
        // Reads from the profile store, not the working copy, so each check sees what was saved.
        auto rec = std::make_unique<TMouseProfileInfo>();
        EXPECT_TRUE(dm->ReadProfileInfo(*rec, b.profile));
        return rec->ConfigInfo.ButtonFuncInfo[b.entry];
    }

    TempDir dir;
    std::unique_ptr<TDM> dm;
    std::unique_ptr<TuiMacroSetClass> db;
    std::unique_ptr<TMacroBinding> binding;
};

// The record checked field by field against the hand-written expectation.
void expectEntry(const TBUTTONFUNCINFO& e, const Want& w, int entry) {
    // The Disable entry is compared byte for byte. It must be all zero apart from the button index
    // and the four function codes, so any leftover byte of the old binding fails.
    if (w.name.empty()) {
        TBUTTONFUNCINFO disable;
        std::memset(&disable, 0, sizeof disable);
        disable.ButtonIndex = static_cast<Word>(entry);
        disable.FunctionIndex = 36;
        disable.FunctionType = 10;
        disable.DeviceFunctionCode = 14;
        disable.MenuItemId = 17;
        EXPECT_EQ(std::memcmp(&e, &disable, sizeof e), 0) << "not the cleared Disable entry";
        return;
    }
    EXPECT_EQ(e.FunctionType, 4);
    EXPECT_EQ(e.FunctionIndex, 30);
    EXPECT_EQ(e.DeviceFunctionCode, 17);
    EXPECT_EQ(e.MenuItemId, 1102 + w.position);
    EXPECT_EQ(e.MacroKeyInfo.nMacroIndex, w.position);
    EXPECT_EQ(wideText(e.MacroSetName), u"DefaultMacroSet");
    // The button's name field is cut to 30 units, while the copied key info keeps the full name.
    EXPECT_EQ(wideText(e.MacroName), w.name.substr(0, 30));
    EXPECT_EQ(wideText(e.MacroKeyInfo.szMacroName), w.name);
    EXPECT_EQ(e.MacroKeyInfo.MacroListCount, w.actions);
}

struct Case {
    const char* what;
    std::function<void(TMacroBinding&, const std::filesystem::path&)> change;
    Want want[6];  // by kButtons
    // The buttons expected to be reported as unbound, as {profile, entry, old macro name}.
    std::vector<TUnboundButton> disabled;
};

TEST(MacroBinding, EveryProfileFollowsEachChange) {
    const Want b1{u"B", 1, 2}, c2{u"C", 2, 3}, d3{u"D", 3, 4}, n30{k30, 4, 5}, n31{k31, 5, 6};
    // Positions follow the list. Deleting A moves every bound macro down one. Deleting C disables
    // both C buttons and moves D and the long names down. Moving C up swaps it with B, and moving
    // it down swaps it with D. Moving k31 up twice passes k30 and D.
    const std::vector<Case> cases = {
        {"nothing changed", [](TMacroBinding& b, auto&) { b.Rebind(); }, {b1, c2, c2, d3, n30, n31}, {}},
        {"delete before the bound macros", [](TMacroBinding& b, auto&) { b.DeleteMacro(0); },
         {{u"B", 0, 2}, {u"C", 1, 3}, {u"C", 1, 3}, {u"D", 2, 4}, {k30, 3, 5}, {k31, 4, 6}}, {}},
        {"delete the macro of two profiles", [](TMacroBinding& b, auto&) { b.DeleteMacro(2); },
         {b1, kDisable, kDisable, {u"D", 2, 4}, {k30, 3, 5}, {k31, 4, 6}},
         {{1, 3, u"C"}, {2, 3, u"C"}}},
        {"delete after a bound macro", [](TMacroBinding& b, auto&) { b.DeleteMacro(3); },
         {b1, c2, c2, kDisable, {k30, 3, 5}, {k31, 4, 6}}, {{3, 8, u"D"}}},
        {"move up across a bound macro", [](TMacroBinding& b, auto&) { b.MoveMacroUp(2); },
         {{u"B", 2, 2}, {u"C", 1, 3}, {u"C", 1, 3}, d3, n30, n31}, {}},
        {"move down across a bound macro", [](TMacroBinding& b, auto&) { b.MoveMacroDown(2); },
         {b1, {u"C", 3, 3}, {u"C", 3, 3}, {u"D", 2, 4}, n30, n31}, {}},
        {"rename", [](TMacroBinding& b, auto&) { EXPECT_TRUE(b.RenameMacro(u"C", u"Cee")); },
         {b1, {u"Cee", 2, 3}, {u"Cee", 2, 3}, d3, n30, n31}, {}},
        {"rename to a name longer than the field", [](TMacroBinding& b, auto&) { EXPECT_TRUE(b.RenameMacro(u"C", k40)); },
         {b1, {k40, 2, 3}, {k40, 2, 3}, d3, n30, n31}, {}},
        {"rename to a taken name changes nothing", [](TMacroBinding& b, auto&) { EXPECT_FALSE(b.RenameMacro(u"C", u"D")); },
         {b1, c2, c2, d3, n30, n31}, {}},
        {"the 31-unit name moves up across two bound macros", [](TMacroBinding& b, auto&) { b.MoveMacroUp(5); b.MoveMacroUp(4); },
         {b1, c2, c2, {u"D", 4, 4}, {k30, 5, 5}, {k31, 3, 6}}, {}},
        {".macro file replacing a bound macro",
         [](TMacroBinding& b, const std::filesystem::path& d) {
             // The file holds a raw TMACROKEYINFO with seven actions, so both C buttons expect 7
             // actions at C's own position 2.
             TMACROKEYINFO m = test::macro(u"C", {test::key(0x41, true), test::delay(5), test::key(0x41, false),
                                                  test::delay(5), test::key(0x42, true), test::delay(5),
                                                  test::key(0x42, false)});
             m.nMacroIndex = 9;  // where it was saved from does not matter
             test::writeBytes(d / "C.macro", std::vector<std::uint8_t>(reinterpret_cast<const std::uint8_t*>(&m),
                                                                      reinterpret_cast<const std::uint8_t*>(&m + 1)));
             EXPECT_TRUE(b.LoadMacroFile(d / "C.macro"));
             EXPECT_FALSE(b.LoadMacroFile(d / "missing.macro"));
         },
         {b1, {u"C", 2, 7}, {u"C", 2, 7}, d3, n30, n31}, {}},
        {"set switch",
         [](TMacroBinding& b, auto&) {
             // Binding follows the set, not just the name. After ending on Other, every button is
             // disabled and reported, even though Other has a macro named C.
             TuiMacroSetClass& db = b.Database();
             ASSERT_TRUE(db.CreateNewMacroSet(u"Other"));  // switches to it
             ASSERT_TRUE(db.CreateNewMacro(u"C"));
             ASSERT_TRUE(b.SwitchMacroSet(u"DefaultMacroSet"));
             ASSERT_TRUE(b.SwitchMacroSet(u"Other"));
         },
         {kDisable, kDisable, kDisable, kDisable, kDisable, kDisable},
         {{0, 2, u"B"}, {1, 3, u"C"}, {2, 3, u"C"}, {3, 8, u"D"}, {4, 6, k30}, {4, 8, k31}}},
    };
    const Want initial[6] = {b1, c2, c2, d3, n30, n31};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh World per case keeps the cases independent of each other.
        World w;
        c.change(*w.binding, w.dir.path());
        EXPECT_EQ(w.binding->LastResult().Disabled, c.disabled);
        bool changed[kProfileSlots] = {};
        for (int b = 0; b < 6; ++b) {
            SCOPED_TRACE("Profile" + std::to_string(kButtons[b].profile + 1) + " entry " +
                         std::to_string(kButtons[b].entry));
            expectEntry(w.stored(kButtons[b]), c.want[b], kButtons[b].entry);
            const Want& was = initial[b];
            // A profile counts as changed when any of its buttons' expectations differs from the
            // initial binding.
            changed[kButtons[b].profile] |= c.want[b].name != was.name || c.want[b].position != was.position ||
                                            c.want[b].actions != was.actions;
        }
        // A profile whose buttons changed is marked for the apply, and only such a profile.
        for (int p = 0; p < kProfileSlots; ++p) EXPECT_EQ(w.dm->IsProfileChanged(p), changed[p]) << "Profile" << p + 1;
        // The current profile's working copy is the stored record.
        const TBUTTONFUNCINFO& current = w.dm->FCurrentProfileInfo.ConfigInfo.ButtonFuncInfo[3];
        // Profile index 1, entry 3, is the current profile's C button, and its working copy must
        // equal the stored record.
        const TBUTTONFUNCINFO fromStore = w.stored({1, 3});
        EXPECT_EQ(std::memcmp(&current, &fromStore, sizeof current), 0);
    }
}

TEST(MacroBinding, SavedTogetherBothSurviveARestart) {
    World w;
    ASSERT_TRUE(w.binding->RenameMacro(u"C", u"Cee"));
    w.binding->DeleteMacro(3);  // D: Profile4's button becomes Disable
    // Both the macro database and the profiles are written here. Both objects are then rebuilt
    // from the files on disk to show that the saves match.
    w.binding->SaveTogether();
    w.dm.reset();
    w.db = std::make_unique<TuiMacroSetClass>();
    w.db->LoadMacrosetDB(w.dir.path() / "MacroSet.MSDB");
    w.db->SwitchToMacroSet(u"DefaultMacroSet");
    w.dm = w.makeDm();
    EXPECT_EQ(w.db->GetMacroListNamesByMacroSetName(u"DefaultMacroSet"),
              (std::vector<std::u16string>{u"A", u"B", u"Cee", k30, k31}));
    // After D is deleted, k30 and k31 sit at positions 3 and 4, so k31's button expects position
    // 4.
    expectEntry(w.stored({2, 3}), {u"Cee", 2, 3}, 3);
    expectEntry(w.stored({3, 8}), kDisable, 8);
    expectEntry(w.stored({4, 8}), {k31, 4, 6}, 8);
    // Nothing is left to bind.
    EXPECT_FALSE(TMacroBinding(*w.dm, *w.db).Rebind().AnyChanged());
}

}  // namespace
}  // namespace orn
