// The assignment of menu choices to button slots, checked field by field against values written
// out by hand.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "common/records/WideText.h"
#include "config/ButtonAssignment.h"
#include "macros/uiMacroSetClass.h"

namespace orn {
namespace {

// Slots 0..2 Click, Right Click, Middle Button; the rest Disable.
std::unique_ptr<TMOUSECONFIGINFO> freshConfig() {
    auto c = std::make_unique<TMOUSECONFIGINFO>();
    // memset clears every byte of the record, including any padding, so fields not set below start
    // at zero and the whole-record memcmp checks in the tests compare known bytes.
    std::memset(c.get(), 0, sizeof *c);
    // All ten slots first get the values that TablesOfTheSubMenus pins for Disable (menu id 17:
    // index 36, type 10, code 14).
    for (int i = 0; i < 10; ++i) {
        TBUTTONFUNCINFO& b = c->ButtonFuncInfo[i];
        // ButtonIndex holds the slot's own number; the tests check that no assignment or rebinding
        // rewrites it.
        b.ButtonIndex = static_cast<Word>(i);
        b.FunctionIndex = 36;
        b.FunctionType = 10;
        b.DeviceFunctionCode = 14;
        b.MenuItemId = 17;
    }
    // The first three slots are then overwritten, giving slot i index i and code and menu id i+1.
    // Slot 0 is therefore the only Click (menu id 1), which LastClickIsKeptAndASecondOneCanGo
    // relies on.
    for (int i = 0; i < 3; ++i) {
        TBUTTONFUNCINFO& b = c->ButtonFuncInfo[i];
        b.FunctionIndex = static_cast<Word>(i);
        b.FunctionType = 1;
        b.DeviceFunctionCode = i + 1;
        b.MenuItemId = i + 1;
    }
    return c;
}

struct Dialogs {
    int singleCalls = 0;
    int answer = 1;
    TKeyDialogs make() {
        return {[this](TSINGLEKEYINFO& k) {
                    ++singleCalls;
                    // 0x41 is the key that the caption and tooltip checks in
                    // KeyDialogsAndTheirCancel expect to show as "A".
                    k = {0x41, 0};
                    return answer;
                },
                [this](TCOMBOKEYINFO& c) {
                    // This combo is the one the Captions test renders as "Ctrl+Shift+F12".
                    c = {0x7B, 0, 0, 0, 6};
                    return answer;
                },
                [this](TADVANCEDFIREKEYINFO& f) {
                    f = {2, 60, 0x82, {0x41, 0}};
                    return answer;
                }};
    }
};

class Assignment : public testing::Test {
protected:
    // No macro database is passed here, so macro choices are exercised only through
    // MacroAssignment.
    TAssignResult assign(int slot, int id) { return AssignButtonFunction(*config, slot, id, dialogs.make(), nullptr); }
    std::string caption(int slot) {
        const TBUTTONFUNCINFO& b = config->ButtonFuncInfo[slot];
        // The caption is built from a menu with no macros and no translation, so a macro slot
        // would show an empty caption here.
        return SlotCaption(b, SlotMenuItemId(b), FunctionMenuItems({}), NoTranslation);
    }
    TBUTTONFUNCINFO& slot(int i) { return config->ButtonFuncInfo[i]; }

    std::unique_ptr<TMOUSECONFIGINFO> config = freshConfig();
    Dialogs dialogs;
};

TEST_F(Assignment, LastClickIsKeptAndASecondOneCanGo) {
    auto before = std::make_unique<TMOUSECONFIGINFO>(*config);
    // Slot 0 holds the last Click. Choosing Click again or Right Click (id 2) for it is refused,
    // and the memcmp below shows that a refusal writes nothing.
    TAssignResult r = assign(0, 1);  // re-choosing Click on the only Click slot
    EXPECT_EQ(r.Outcome, TAssignOutcome::Refused);
    EXPECT_EQ(r.WarningTitle, "Warning");
    EXPECT_EQ(r.WarningText, "At least one \"Click\" function to be retained.");
    EXPECT_EQ(assign(0, 2).Outcome, TAssignOutcome::Refused);
    EXPECT_EQ(std::memcmp(before.get(), config.get(), sizeof *config), 0);

    // After slot 4 takes Click there are two. Slot 4 then carries ClickOption 1, while slot 1,
    // taking Click next, carries 0.
    ASSERT_EQ(assign(4, 1).Outcome, TAssignOutcome::Assigned);  // a second Click, on slot 4
    EXPECT_EQ(slot(4).ClickOption, 1);
    ASSERT_EQ(assign(1, 1).Outcome, TAssignOutcome::Assigned);  // and a third, on slot 1
    EXPECT_EQ(slot(1).ClickOption, 0);
    EXPECT_EQ(slot(1).FunctionIndex, 0);
    EXPECT_EQ(slot(1).FunctionType, 1);
    EXPECT_EQ(slot(1).DeviceFunctionCode, 1);
    EXPECT_EQ(slot(1).MenuItemId, 1);
    // With Clicks on slots 0, 1 and 4, slot 1 may leave Click because two others remain.
    ASSERT_EQ(assign(1, 2).Outcome, TAssignOutcome::Assigned);  // three Clicks: slot 1 may change
    EXPECT_EQ(slot(1).DeviceFunctionCode, 2);
    EXPECT_EQ(slot(1).MenuItemId, 2);
}

TEST_F(Assignment, CopyUnderBasicOnTheFourthSlot) {
    // This byte is preset so the check at the end shows that a Basic choice leaves ConsumerUsageLo
    // alone.
    slot(3).ConsumerUsageLo = 0x55;  // fields the choice does not write keep their values
    ASSERT_EQ(assign(3, 802).Outcome, TAssignOutcome::Assigned);
    EXPECT_EQ(slot(3).FunctionIndex, 8);
    EXPECT_EQ(slot(3).FunctionType, 3);
    EXPECT_EQ(slot(3).DeviceFunctionCode, 15);
    EXPECT_EQ(slot(3).MenuItemId, 802);
    const TCOMBOKEYINFO& k = slot(3).ComboKeyInfo;
    // The expected combo is the one the tooltip check renders as "Ctrl+C".
    EXPECT_EQ((std::vector<int>{k.nKeyValue1, k.nKey1Extended, k.nKeyValue2, k.nKey2Extended, k.nModifier}),
              (std::vector<int>{67, 0, 0, 0, 2}));
    EXPECT_EQ(slot(3).ConsumerUsageLo, 0x55);
    EXPECT_EQ(slot(3).ButtonIndex, 3);
    EXPECT_EQ(caption(3), "Copy");
    EXPECT_EQ(SlotToolTip(slot(3)), "Ctrl+C");
}

TEST_F(Assignment, TablesOfTheSubMenus) {
    const struct {
        int slot, id, index, type, code, lo, hi;
    } cases[] = {
        {3, 1009, 29, 10, 14, 0x27, 0x02},  // Refresh
        {4, 1004, 24, 10, 14, 0xB5, 0x00},  // Next Track
        {5, 1007, 27, 10, 14, 0xE2, 0x00},  // Mute
        {6, 17, 36, 10, 14, 0x00, 0x00},    // Disable
    };
    for (const auto& c : cases) {
        // Both usage bytes are preset to 0x99, so expected zeros (Disable, or the high byte of
        // Next Track) prove the assignment clears them instead of leaving them.
        slot(c.slot).ConsumerUsageLo = slot(c.slot).ConsumerUsageHi = 0x99;
        ASSERT_EQ(assign(c.slot, c.id).Outcome, TAssignOutcome::Assigned) << c.id;
        EXPECT_EQ(slot(c.slot).FunctionIndex, c.index) << c.id;
        EXPECT_EQ(slot(c.slot).FunctionType, c.type) << c.id;
        EXPECT_EQ(slot(c.slot).DeviceFunctionCode, c.code) << c.id;
        EXPECT_EQ(slot(c.slot).MenuItemId, c.id);
        EXPECT_EQ(slot(c.slot).ConsumerUsageLo, c.lo) << c.id;
        EXPECT_EQ(slot(c.slot).ConsumerUsageHi, c.hi) << c.id;
        EXPECT_EQ(slot(c.slot).ConsumerUsageExt, 0) << c.id;
    }
    ASSERT_EQ(assign(7, 904).Outcome, TAssignOutcome::Assigned);  // Run: Win+R
    EXPECT_EQ(slot(7).ComboKeyInfo.nKeyValue1, 82);
    EXPECT_EQ(slot(7).ComboKeyInfo.nModifier, 8);
    EXPECT_EQ(slot(7).FunctionIndex, 18);
    ASSERT_EQ(assign(7, 14).Outcome, TAssignOutcome::Assigned);  // DPI +
    EXPECT_EQ(slot(7).DeviceFunctionCode, 10);
    EXPECT_EQ(slot(7).FunctionIndex, 33);
    // Id 9 is a menu heading rather than a function. The result is NoFunction and the slot keeps
    // what DPI + wrote, index 33.
    EXPECT_EQ(assign(7, 9).Outcome, TAssignOutcome::NoFunction);  // "Advanced" itself
    EXPECT_EQ(slot(7).FunctionIndex, 33);
}

TEST_F(Assignment, MicrophoneMaskIsTheSlotsBit) {
    // Slot s sets bit s%8 of ButtonMask[s/8]. For example, slot 8 gives byte 1 = 0x01, and slot 3
    // gives byte 0 = 0x08.
    for (int s : {0 + 8, 3}) {
        ASSERT_EQ(assign(s, 1008).Outcome, TAssignOutcome::Assigned);
        EXPECT_EQ(slot(s).FunctionType, 11);
        EXPECT_EQ(slot(s).DeviceFunctionCode, 19);
        EXPECT_EQ(slot(s).FunctionIndex, 28);
    }
    EXPECT_EQ((std::vector<int>{slot(8).ButtonMask[0], slot(8).ButtonMask[1], slot(8).ButtonMask[2]}),
              (std::vector<int>{0x00, 0x01, 0x00}));
    EXPECT_EQ((std::vector<int>{slot(3).ButtonMask[0], slot(3).ButtonMask[1], slot(3).ButtonMask[2]}),
              (std::vector<int>{0x08, 0x00, 0x00}));
}

TEST_F(Assignment, KeyDialogsAndTheirCancel) {
    dialogs.answer = 2;
    auto before = std::make_unique<TMOUSECONFIGINFO>(*config);
    // Ids 6, 7 and 12 open the single-key, combo and fire-key dialogs. With answer 2 each returns
    // Cancelled, and the whole config stays byte-identical.
    for (int id : {6, 7, 12}) EXPECT_EQ(assign(5, id).Outcome, TAssignOutcome::Cancelled) << id;
    EXPECT_EQ(std::memcmp(before.get(), config.get(), sizeof *config), 0);
    // Only id 6 reaches the single-key dialog, so the counter is 1 after three cancels.
    EXPECT_EQ(dialogs.singleCalls, 1);

    dialogs.answer = 1;
    ASSERT_EQ(assign(5, 6).Outcome, TAssignOutcome::Assigned);
    EXPECT_EQ(slot(5).FunctionType, 8);
    EXPECT_EQ(slot(5).DeviceFunctionCode, 16);
    EXPECT_EQ(slot(5).SingleKeyInfo.nKeyValue1, 0x41);
    EXPECT_EQ(caption(5), "A");
    EXPECT_EQ(SlotToolTip(slot(5)), "A");

    ASSERT_EQ(assign(5, 12).Outcome, TAssignOutcome::Assigned);
    EXPECT_EQ(slot(5).FunctionType, 13);
    EXPECT_EQ(slot(5).DeviceFunctionCode, 25);
    EXPECT_EQ(slot(5).AdvFireKeyInfo.KeyCode, 0x82);
    EXPECT_EQ(caption(5), "Fire key...");

    // A combo choice is stored with type 3, the same type a Basic choice such as Copy gets.
    ASSERT_EQ(assign(5, 7).Outcome, TAssignOutcome::Assigned);
    EXPECT_EQ(slot(5).FunctionType, 3);
    EXPECT_EQ(slot(5).FunctionIndex, 6);
    EXPECT_EQ(slot(5).MenuItemId, 7);
}

TEST(Captions, ComboTextsLongerThanTwelveAreCut) {
    TBUTTONFUNCINFO b{};
    b.MenuItemId = 7;
    b.ComboKeyInfo = {0x7B, 0, 0, 0, 6};  // Ctrl+Shift+F12: 14 characters
    const auto menu = FunctionMenuItems({});
    EXPECT_EQ(ComboText(b.ComboKeyInfo), "Ctrl+Shift+F12");
    // Captions are cut to twelve characters. The 14-character text keeps its first 9 and adds
    // "...", which is 12 in all.
    EXPECT_EQ(SlotCaption(b, 7, menu), "Ctrl+Shif...");
    b.ComboKeyInfo = {0x2E, 1, 0, 0, 3};  // Alt+Ctrl+DEL: 12 characters
    EXPECT_EQ(SlotCaption(b, 7, menu), "Alt+Ctrl+DEL");
    b.ComboKeyInfo = {'A', 0, 'B', 0, 0};
    EXPECT_EQ(SlotCaption(b, 7, menu), "A+B");
    EXPECT_EQ(SlotCaption(b, 904, menu), "Run");
    // Id 1102 is a macro id, but this menu was built without macros, so it yields an empty caption
    // like an unknown id or 0.
    EXPECT_EQ(SlotCaption(b, 1102, menu), "");  // no macro in the menu
    EXPECT_EQ(SlotCaption(b, 123456, menu), "");
    EXPECT_EQ(SlotCaption(b, 0, menu), "");
    // The translator is applied to the menu caption, here only for "Run".
    const TTranslate chinese = [](std::string_view t) { return t == "Run" ? std::string("运行") : std::string(t); };
    EXPECT_EQ(SlotCaption(b, 904, menu, chinese), "运行");
}

TEST(Captions, MenuItemsAndIds) {
    TMACROKEYINFO m{};
    setWide(m.szMacroName, u"Reload");
    m.nMacroIndex = 1;
    const auto menu = FunctionMenuItems({m});
    ASSERT_EQ(menu.size(), 17u);
    EXPECT_EQ(MenuItemCaption(menu, 1), "Click");
    EXPECT_EQ(MenuItemCaption(menu, 8), "Basic");
    EXPECT_EQ(MenuItemCaption(menu, 803), "Paste");
    EXPECT_EQ(MenuItemCaption(menu, 906), "Lock PC");
    EXPECT_EQ(MenuItemCaption(menu, 1009), "Refresh");
    EXPECT_EQ(MenuItemCaption(menu, 1101), "Macro Manager");
    // A macro's id follows its place in the list, with the first at 1102. The number shown is
    // nMacroIndex plus one, so index 1 gives "#2".
    EXPECT_EQ(MenuItemCaption(menu, 1102), "Macro #2 <Reload>");
    // Only one macro is listed, so 1103 has no entry.
    EXPECT_EQ(MenuItemCaption(menu, 1103), "");
    EXPECT_EQ(MenuItemCaption(menu, 12), "Fire key...");
    EXPECT_EQ(MenuItemCaption(menu, 17), "Disable");
    TBUTTONFUNCINFO b{};
    b.FunctionIndex = 8;  // an entry stored without its menu item shows its row's
    // With MenuItemId left at 0, the id is looked up from FunctionIndex. Index 8 gives 802, the
    // same pair the Copy test sets.
    EXPECT_EQ(SlotMenuItemId(b), 802);
}

// Macros: a database in memory with one set of three macros.
class MacroAssignment : public Assignment {
protected:
    // SetUp builds the set "Default" with three macros at positions 0 to 2, which the menu lists
    // as ids 1102 to 1104.
    void SetUp() override {
        ASSERT_TRUE(db.CreateNewMacroSet(u"Default"));
        for (const char16_t* n : {u"Alpha", u"Beta", u"A name of forty characters for the field"})
            ASSERT_TRUE(db.CreateNewMacro(n));
    }
    TAssignResult assignMacro(int s, int id) { return AssignButtonFunction(*config, s, id, dialogs.make(), &db); }
    TuiMacroSetClass db;
};

TEST_F(MacroAssignment, MacroChoiceCopiesTheMacroAndItsNames) {
    // Id 1103 is the second macro, Beta, so nMacroIndex is 1 and the caption shows "#2".
    ASSERT_EQ(assignMacro(4, 1103).Outcome, TAssignOutcome::Assigned);
    const TBUTTONFUNCINFO& b = slot(4);
    EXPECT_EQ(b.FunctionType, 4);
    EXPECT_EQ(b.FunctionIndex, 30);
    EXPECT_EQ(b.DeviceFunctionCode, 17);
    EXPECT_EQ(b.MenuItemId, 1103);
    EXPECT_EQ(b.MacroKeyInfo.nMacroIndex, 1);
    EXPECT_EQ(wideText(b.MacroSetName), u"Default");
    EXPECT_EQ(wideText(b.MacroName), u"Beta");
    EXPECT_EQ(wideText(b.MacroKeyInfo.szMacroName), u"Beta");
    const auto menu = FunctionMenuItems(CurrentMacroList(&db).Macros);
    EXPECT_EQ(SlotCaption(b, b.MenuItemId, menu), "Macro #2 <Beta>");
    EXPECT_EQ(SlotToolTip(b), "Macro #2");

    const TSelectedMenuItemInfo info = SelectedMenuItemInfo(1103, &db);
    EXPECT_EQ(info.MacroIndex, 1);
    EXPECT_EQ(info.MacroName, u"Beta");
    EXPECT_EQ(info.MacroSetName, u"Default");

    // Id 1110 would be the ninth list entry, but the set holds three, so the result is NoFunction
    // and the slot keeps Beta.
    EXPECT_EQ(assignMacro(4, 1110).Outcome, TAssignOutcome::NoFunction);  // no tenth macro
    EXPECT_EQ(wideText(slot(4).MacroName), u"Beta");
    // 1101 is the Macro Manager entry. It assigns nothing and reports MacroManager.
    EXPECT_EQ(assignMacro(4, 1101).Outcome, TAssignOutcome::MacroManager);
}

TEST_F(MacroAssignment, LongNameKeepsThirtyUnitsInItsFieldAndStaysAssigned) {
    ASSERT_EQ(assignMacro(5, 1104).Outcome, TAssignOutcome::Assigned);
    const TBUTTONFUNCINFO& b = slot(5);
    // The field holds its 30 units; the copy of the macro keeps the whole name, which binds.
    EXPECT_EQ(wideText(b.MacroName), u"A name of forty characters for");
    EXPECT_EQ(wideText(b.MacroKeyInfo.szMacroName), u"A name of forty characters for the field");
    EXPECT_EQ(b.FunctionType, 4);
    EXPECT_EQ(b.MenuItemId, 1104);
    EXPECT_EQ(b.MacroKeyInfo.nMacroIndex, 2);
    // It follows a move like any other name.
    db.CurrentMacroClass().MoveUpMacro(2);
    db.SaveBackCurrentMacroClassDataToCurrentMacroList();
    // The rebind reports true because it changed a slot. Index 1 maps back to id 1103.
    EXPECT_TRUE(RebindButtonMacros(*config, &db));
    EXPECT_EQ(slot(5).MacroKeyInfo.nMacroIndex, 1);
    EXPECT_EQ(slot(5).MenuItemId, 1103);
}

TEST_F(MacroAssignment, DeletedMacroTurnsIntoDisableAtRebinding) {
    ASSERT_EQ(assignMacro(6, 1102).Outcome, TAssignOutcome::Assigned);  // Alpha
    ASSERT_EQ(assignMacro(7, 1103).Outcome, TAssignOutcome::Assigned);  // Beta
    // Deleting Alpha shifts Beta from position 1 to 0.
    db.DeleteMacro(u"Alpha");
    EXPECT_TRUE(RebindButtonMacros(*config, &db));
    const TBUTTONFUNCINFO& gone = slot(6);
    // The orphaned slot gets the same Disable values freshConfig writes, and its macro names are
    // cleared.
    EXPECT_EQ(gone.FunctionType, 10);
    EXPECT_EQ(gone.FunctionIndex, 36);
    EXPECT_EQ(gone.MenuItemId, 17);
    EXPECT_EQ(gone.DeviceFunctionCode, 14);
    EXPECT_EQ(gone.ButtonIndex, 6);
    EXPECT_EQ(wideText(gone.MacroName), u"");
    EXPECT_EQ(gone.MacroKeyInfo.MacroListCount, 0);
    // Beta moved up to position 0 and follows.
    EXPECT_EQ(slot(7).FunctionType, 4);
    EXPECT_EQ(slot(7).MacroKeyInfo.nMacroIndex, 0);
    // A second rebind finds nothing to change and returns false.
    EXPECT_FALSE(RebindButtonMacros(*config, &db));
}

TEST_F(MacroAssignment, SixthDifferentMacroIsRefusedAndTheSlotRestored) {
    for (const char16_t* n : {u"D", u"E", u"F"}) ASSERT_TRUE(db.CreateNewMacro(n));
    int s = 3;
    // Five different macros go to slots 3 to 7. Id 1104 is left out so it can be the sixth.
    for (int id : {1102, 1103, 1105, 1106, 1107}) ASSERT_EQ(assignMacro(s++, id).Outcome, TAssignOutcome::Assigned);
    const TBUTTONFUNCINFO before = slot(8);
    // Reusing an already assigned macro does not count against the limit of five.
    ASSERT_EQ(assignMacro(8, 1102).Outcome, TAssignOutcome::Assigned);  // the same macro again is fine
    // The slot is restored so the refused attempt is compared against the same bytes.
    slot(8) = before;
    const TAssignResult r = assignMacro(8, 1104);  // a sixth different one
    EXPECT_EQ(r.Outcome, TAssignOutcome::Refused);
    EXPECT_EQ(r.WarningTitle, "Warning!");
    EXPECT_EQ(r.WarningText, "You can assign macros to buttons shall not exceed 5 .");
    EXPECT_EQ(std::memcmp(&before, &slot(8), sizeof before), 0);
}

TEST_F(MacroAssignment, MacroManagerResult) {
    // When the manager is cancelled (the last flag false), the slot stays Disable with index 36.
    EXPECT_EQ(ApplyMacroManagerResult(*config, 4, 2, u"", false, &db).Outcome, TAssignOutcome::Cancelled);
    EXPECT_EQ(slot(4).FunctionIndex, 36);
    ASSERT_EQ(ApplyMacroManagerResult(*config, 4, 1, u"Beta", true, &db).Outcome, TAssignOutcome::Assigned);
    EXPECT_EQ(slot(4).MenuItemId, 1103);
    EXPECT_EQ(wideText(slot(4).MacroName), u"Beta");
    // A name not in the set leaves the slot as Disable (id 17, type 10) while still reporting
    // Assigned.
    ASSERT_EQ(ApplyMacroManagerResult(*config, 4, 1, u"Gone", true, &db).Outcome, TAssignOutcome::Assigned);
    EXPECT_EQ(slot(4).MenuItemId, 17);
    EXPECT_EQ(slot(4).FunctionType, 10);
}

}  // namespace
}  // namespace orn
