/*
 * Tests the recording and editing rules of the macro manager at two levels. ConvertRecordedList
 * turns hook entries (keys and elapsed times) into stored actions under the delay and loop options
 * and an action limit, and MouseClickActions builds mouse clicks. Through a fixture,
 * TMacroManagerLogic is driven over a database opened in a temporary folder. The fixture's
 * stored() reads the current set's record, so every check sees what the next save would write. The
 * manager tests cover the preview items shown while recording, the pairing of loop and delay
 * options, the 59-action limit with its ReachedMax flag, the action tools, error removal of
 * unreleased presses, and managing the macro list.
 */
#include <gtest/gtest.h>

#include "MacroTestHelpers.h"
#include "macros/MacroFirstStart.h"
#include "macros/MacroManagerLogic.h"

namespace orn {
namespace {

using test::button;
using test::delay;
using test::key;
using test::sameAction;

// nKeyType 1 marks a key entry, nKeyState 1 a press, and ext carries the extended-key flag that
// sets apart keys with the same code.
TMACROKEYHOOK keyEntry(int vk, bool down, int ext = 0) {
    TMACROKEYHOOK e;
    e.nKeyType = 1;
    e.nKeyState = down ? 1 : 0;
    e.nKeyValue = static_cast<std::uint16_t>(vk);
    e.nKeyValueExtended = static_cast<std::uint16_t>(ext);
    return e;
}

// nKeyType 0 marks elapsed time, carried in nKeyValue as milliseconds. The 16-bit cast keeps 12000
// whole but would wrap values above 65535.
TMACROKEYHOOK timeEntry(int ms) {
    TMACROKEYHOOK e;
    e.nKeyType = 0;
    e.nKeyValue = static_cast<std::uint16_t>(ms);
    return e;
}

// Copies only the first MacroListCount actions, so stale slots past the count are never compared.
std::vector<TMACROKEY> actionsOf(const TMACROKEYINFO& m) {
    return {m.MacroList, m.MacroList + m.MacroListCount};
}

void expectActions(const std::vector<TMACROKEY>& got, const std::vector<TMACROKEY>& want) {
    // ASSERT returns at once on a size mismatch, so the loop never indexes past the shorter list.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_TRUE(sameAction(got[i], want[i])) << "action " << i << ": type " << got[i].nKeyType
                                                 << " state " << got[i].nKeyState << " values "
                                                 << int(got[i].VALUE1) << "," << int(got[i].VALUE2);
}

TEST(MacroRecordConversion, TableOfRecordings) {
    const std::vector<TMACROKEYHOOK> aDownUp{keyEntry('A', true), timeEntry(137), keyEntry('A', false)};
    // max is the action limit given to the conversion, and autoDelay is the nAutoAddDelay expected
    // in the result.
    struct Case {
        const char* what;
        std::vector<TMACROKEYHOOK> entries;
        TRecordOptions options;
        int max;
        std::vector<TMACROKEY> want;
        Word autoDelay;
    };
    // nAutoAddDelay is expected as 1 whenever delays are on, even when no action fits, and as 0
    // when they are off ({false}). Time entries below 1 ms and a custom value of 0 are both raised
    // to 1. Only a repeat that matches code, state and extended flag counts as a duplicate. A
    // limit of 2 keeps the press and the delay but drops the release.
    const std::vector<Case> cases{
        {"measured delay", aDownUp, {}, 59, {key('A', true), delay(137), key('A', false)}, 1},
        {"custom 10 ms", aDownUp, {true, true, 10}, 59, {key('A', true), delay(10), key('A', false)}, 1},
        {"delays off", aDownUp, {false}, 59, {key('A', true), key('A', false)}, 0},
        {"12 s pause kept whole",
         {keyEntry('A', true), timeEntry(12000), keyEntry('A', false)}, {}, 59,
         {key('A', true), delay(12000), key('A', false)}, 1},
        {"delay below 1 becomes 1", {keyEntry('A', true), timeEntry(0), keyEntry('A', false)}, {},
         59, {key('A', true), delay(1), key('A', false)}, 1},
        {"custom value 0 becomes 1", aDownUp, {true, true, 0}, 59,
         {key('A', true), delay(1), key('A', false)}, 1},
        {"duplicate key entry dropped",
         {keyEntry('A', true), keyEntry('A', true), keyEntry('A', false)}, {false}, 59,
         {key('A', true), key('A', false)}, 0},
        {"extended twin is no duplicate",
         {keyEntry(0x0D, true), keyEntry(0x0D, true, 1)}, {false}, 59,
         {key(0x0D, true), key(0x0D, true, 1)}, 0},
        {"cut at the limit", aDownUp, {}, 2, {key('A', true), delay(137)}, 1},
        {"no room", aDownUp, {}, 0, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The base already holds a 'Z' press, which must not appear in any result. The conversion
        // replaces the actions and keeps the name and nLoopRunWhenPressed.
        TMACROKEYINFO base = test::macro(u"M", {key('Z', true)});
        base.nLoopRunWhenPressed = 1;
        const TMACROKEYINFO rec = ConvertRecordedList(base, c.entries, c.options, c.max);
        expectActions(actionsOf(rec), c.want);
        EXPECT_EQ(rec.nAutoAddDelay, c.autoDelay);
        EXPECT_EQ(rec.nLoopRunWhenPressed, 1);  // copied from the macro
        EXPECT_EQ(wideText(rec.szMacroName), u"M");
    }
}

TEST(MacroRecordConversion, SixtyKeysKeepTheFirstFiftyNine) {
    std::vector<TMACROKEYHOOK> entries;
    for (int i = 0; i < 40; ++i) {
        // This gives 80 entries in down/up pairs. Entry 58 is the press of pair 29, i.e. 'A'+3.
        entries.push_back(keyEntry('A' + i % 26, true));
        entries.push_back(keyEntry('A' + i % 26, false));
    }
    const TMACROKEYINFO rec = ConvertRecordedList({}, entries, {false}, TMacroManagerLogic::kMaxActions);
    // The conversion only cuts at the limit. The dangling 59th press stays here, unlike in the
    // manager's fill(70) below, where error removal takes it.
    EXPECT_EQ(rec.MacroListCount, 59);
    EXPECT_TRUE(sameAction(rec.MacroList[58], key('A' + 29 % 26, true)));
}

TEST(MacroRecordConversion, LoopCountFromTheBoxOnlyWhileLoopIsPressed) {
    TRecordOptions o;
    o.Loop = true;
    o.LoopCount = 7;
    // nLoopCount follows the options' LoopCount only while Loop is on, and is 0 otherwise.
    EXPECT_EQ(ConvertRecordedList({}, {}, o, 59).nLoopCount, 7);
    o.Loop = false;
    EXPECT_EQ(ConvertRecordedList({}, {}, o, 59).nLoopCount, 0);
}

TEST(MacroRecordConversion, MouseClickActions) {
    // Button 1 maps to code 1, 2 to 2, 3 to 4, and any other value to 0.
    EXPECT_EQ(MouseActionButtonCode(1), 1);
    EXPECT_EQ(MouseActionButtonCode(2), 2);
    EXPECT_EQ(MouseActionButtonCode(3), 4);
    EXPECT_EQ(MouseActionButtonCode(4), 0);
    // MouseClickActions takes the mapped code. With its flag set it puts a 10 ms delay between
    // press and release.
    expectActions(MouseClickActions(4, true), {button(4, true), delay(10), button(4, false)});
    expectActions(MouseClickActions(2, false), {button(2, true), button(2, false)});
}

class ManagerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // On a missing file this first start writes the database with the default set and its two
        // empty macros.
        ASSERT_TRUE(OpenMacroDatabase(db, dir.path() / "MacroSet.MSDB"));
        logic = std::make_unique<TMacroManagerLogic>(db);
        // Macro 0 must be selected first, or the logic has no current macro to record into.
        logic->SelectMacro(0);
    }
    // Reads the set list instead of the logic's own items, so tests see what the next save writes.
    TMACROKEYINFO stored(int i = 0) const {
        // What the set list holds, i.e. what the next save writes.
        return db.MacroSetList()[static_cast<std::size_t>(db.CurrentMacroSetIndex())].MacroArrays[i];
    }
    void fill(int n) {
        std::vector<TMACROKEYHOOK> entries;
        // Presses and releases alternate, and every two entries move to the next letter. An odd n
        // therefore ends on a press with no release.
        for (int i = 0; i < n; ++i) entries.push_back(keyEntry('A' + (i / 2) % 26, i % 2 == 0));
        // Delays are turned off so that n entries give exactly n actions before any cut or error
        // removal.
        logic->SetAutoDelay(false);
        ASSERT_TRUE(logic->StartRecording());
        logic->ConvertRecording(entries);
        logic->FinishRecording();
    }

    test::TempDir dir;
    TuiMacroSetClass db;
    std::unique_ptr<TMacroManagerLogic> logic;
};

TEST_F(ManagerFixture, RecordingWithMeasuredAndCustomDelay) {
    logic->SetAutoDelay(true);
    ASSERT_TRUE(logic->StartRecording());
    EXPECT_TRUE(logic->Items().empty());
    // PreviewEntry returns the index of the item it added. The release after 137 ms lands at 2
    // because a delay item takes 1.
    EXPECT_EQ(logic->PreviewEntry(1, 'A', 0, 0), 0);
    EXPECT_EQ(logic->PreviewEntry(0, 'A', 0, 137), 2);
    ASSERT_EQ(logic->Items().size(), 3u);
    EXPECT_EQ(logic->Items()[1].Kind, TActionItemKind::Delay);
    EXPECT_EQ(logic->Items()[1].Delay, 137);
    logic->ConvertRecording({keyEntry('A', true), timeEntry(137), keyEntry('A', false)});
    logic->FinishRecording();
    expectActions(actionsOf(stored()), {key('A', true), delay(137), key('A', false)});
    EXPECT_EQ(stored().nAutoAddDelay, 1);
    // TotalDelay adds up the stored delays: here just the 137 ms one.
    EXPECT_EQ(logic->TotalDelay(), 137u);

    logic->SetCustomDelay(true);
    logic->SetCustomDelayValue(10);
    ASSERT_TRUE(logic->StartRecording());
    logic->PreviewEntry(1, 'A', 0, 0);
    logic->PreviewEntry(0, 'A', 0, 137);
    // With a custom delay the preview already shows the 10 ms value and not the measured time.
    EXPECT_EQ(logic->Items()[1].Delay, 10);
    logic->ConvertRecording({keyEntry('A', true), timeEntry(137), keyEntry('A', false)});
    logic->FinishRecording();
    expectActions(actionsOf(stored()), {key('A', true), delay(10), key('A', false)});
    EXPECT_FALSE(logic->Recording());
}

TEST_F(ManagerFixture, DelaysOffStoresNoDelayAndAutoDelayZero) {
    logic->SetAutoDelay(false);
    // Turning delays off stores nAutoAddDelay 0 in the record at once, before any recording.
    EXPECT_EQ(stored().nAutoAddDelay, 0);
    ASSERT_TRUE(logic->StartRecording());
    logic->PreviewEntry(1, 'A', 0, 0);
    logic->PreviewEntry(0, 'A', 0, 300);
    EXPECT_EQ(logic->Items().size(), 2u);
    logic->ConvertRecording({keyEntry('A', true), timeEntry(300), keyEntry('A', false)});
    logic->FinishRecording();
    expectActions(actionsOf(stored()), {key('A', true), key('A', false)});
    EXPECT_EQ(stored().nAutoAddDelay, 0);
}

TEST_F(ManagerFixture, TwelveSecondPauseHasNoPreviewItemButIsStored) {
    logic->SetAutoDelay(true);
    ASSERT_TRUE(logic->StartRecording());
    logic->PreviewEntry(1, 'A', 0, 0);
    logic->PreviewEntry(0, 'A', 0, 12000);
    // No delay item is previewed for the 12 s pause, yet the stored macro keeps it whole. After
    // FinishRecording the items are rebuilt from the record, so they show three.
    ASSERT_EQ(logic->Items().size(), 2u);
    EXPECT_EQ(logic->Items()[1].Kind, TActionItemKind::KeyUp);
    logic->ConvertRecording({keyEntry('A', true), timeEntry(12000), keyEntry('A', false)});
    logic->FinishRecording();
    EXPECT_EQ(actionValue(stored().MacroList[1]), 12000);
    EXPECT_EQ(logic->Items().size(), 3u);
}

TEST_F(ManagerFixture, StartWithoutMacroDoesNothing) {
    // Both default macros are deleted, so the new logic below starts with no current macro.
    db.DeleteMacro(0);
    db.DeleteMacro(0);
    TMacroManagerLogic empty(db);
    EXPECT_FALSE(empty.HasCurrentMacro());
    EXPECT_FALSE(empty.StartRecording());
    EXPECT_FALSE(empty.StartRecordAfter());
    EXPECT_FALSE(empty.Recording());
    // With no current macro every action that would add to one is refused.
    EXPECT_FALSE(empty.InsertMouseClick(1));
}

TEST_F(ManagerFixture, LeftButtonOnEmptyMacro) {
    logic->SetAutoDelay(true);
    ASSERT_TRUE(logic->InsertMouseClick(1));
    expectActions(actionsOf(stored()), {button(1, true), delay(10), button(1, false)});
    EXPECT_EQ(logic->TotalDelay(), 10u);
    EXPECT_EQ(logic->Items().size(), 3u);
    // The selection moves to the last action inserted (the release at 2), so a further insert goes
    // behind it.
    EXPECT_EQ(logic->SelectedAction(), 2);

    // Without delays two actions, inserted after the selected one.
    logic->SetAutoDelay(false);
    logic->SelectAction(0);
    // Button 3 is stored under code 4. Without delays the pair goes right after action 0, and the
    // selection ends on its release at 2.
    ASSERT_TRUE(logic->InsertMouseClick(3));
    expectActions(actionsOf(stored()), {button(1, true), button(4, true), button(4, false),
                                        delay(10), button(1, false)});
    EXPECT_EQ(logic->SelectedAction(), 2);
}

TEST_F(ManagerFixture, LoopAndRepeatPairing) {
    logic->SetLoopRun(true);
    // Loop-while-pressed and Loop exclude each other. Setting one stores its field and clears the
    // other's: count 0, or nLoopRunWhenPressed 0.
    EXPECT_EQ(stored().nLoopRunWhenPressed, 1);
    EXPECT_EQ(stored().nLoopCount, 0);
    logic->SetLoop(true);
    EXPECT_FALSE(logic->LoopRun());
    EXPECT_EQ(stored().nLoopRunWhenPressed, 0);
    // Turning Loop on without a count stores 1.
    EXPECT_EQ(stored().nLoopCount, 1);
    logic->SetLoopCount(300);
    // The stored loop count is clamped to 255.
    EXPECT_EQ(stored().nLoopCount, 255);
    logic->SetLoopRun(true);
    EXPECT_FALSE(logic->Options().Loop);
    EXPECT_EQ(stored().nLoopRunWhenPressed, 1);
    EXPECT_EQ(stored().nLoopCount, 0);
    logic->SetLoopRun(false);
    EXPECT_EQ(stored().nLoopRunWhenPressed, 0);

    // Showing a macro restores the buttons from its record.
    logic->SetLoop(true);
    logic->SetLoopCount(9);
    // Selecting a macro reloads the buttons from its record. Macro 1 never had Loop on, and macro
    // 0 gets back its Loop and count 9.
    logic->SelectMacro(1);
    EXPECT_FALSE(logic->Options().Loop);
    logic->SelectMacro(0);
    EXPECT_TRUE(logic->Options().Loop);
    EXPECT_EQ(logic->Options().LoopCount, 9);
}

TEST_F(ManagerFixture, DelayButtonsPairing) {
    logic->SetAutoDelay(false);
    // Custom delay needs auto delay, so the auto button is pressed in the options only. The
    // record's nAutoAddDelay stays 0.
    logic->SetCustomDelay(true);  // presses the auto button too, without storing
    EXPECT_TRUE(logic->Options().AutoDelay);
    EXPECT_EQ(stored().nAutoAddDelay, 0);
    logic->SetAutoDelay(false);
    // Turning auto delay off also turns custom delay off.
    EXPECT_FALSE(logic->Options().CustomDelay);
}

TEST_F(ManagerFixture, FiftyNineActionLimits) {
    fill(56);
    ASSERT_EQ(stored().MacroListCount, 56);
    logic->SetAutoDelay(true);
    logic->SelectAction(55);
    // With action 55 selected, the click's three actions go at the end: 56 + 3 = 59.
    ASSERT_TRUE(logic->InsertMouseClick(1));  // left down, 10 ms, left up at the end
    ASSERT_EQ(stored().MacroListCount, 59);
    // Full: a further click, RECORD AFTER and PASTE are refused with "REACHED MAX".
    EXPECT_FALSE(logic->InsertMouseClick(2));
    EXPECT_TRUE(logic->ReachedMax());
    EXPECT_FALSE(logic->StartRecordAfter());
    EXPECT_TRUE(logic->ReachedMax());
    EXPECT_FALSE(logic->Recording());
    logic->SelectAction(0);
    ASSERT_TRUE(logic->ApplyTool(TActionTool::Copy));
    // A successful Copy clears ReachedMax, so a later refusal can be told apart.
    EXPECT_FALSE(logic->ReachedMax());
    EXPECT_FALSE(logic->ApplyTool(TActionTool::Paste));
    EXPECT_TRUE(logic->ReachedMax());
    EXPECT_EQ(stored().MacroListCount, 59);
    // A cut makes room for exactly one paste.
    logic->SelectAction(58);
    ASSERT_TRUE(logic->ApplyTool(TActionTool::Cut));
    EXPECT_EQ(stored().MacroListCount, 58);
    // The cut left one free place, so exactly one paste fits.
    ASSERT_TRUE(logic->ApplyTool(TActionTool::Paste));
    EXPECT_EQ(stored().MacroListCount, 59);

    // RECORD AFTER with two free places: the preview stops at 59 items and the macro takes two.
    logic->SelectAction(58);
    ASSERT_TRUE(logic->ApplyTool(TActionTool::Delete));
    logic->SelectAction(57);
    ASSERT_TRUE(logic->ApplyTool(TActionTool::Delete));
    ASSERT_EQ(stored().MacroListCount, 57);
    logic->SetAutoDelay(false);
    // With action 56 selected, the recorded actions go after it, into the two free places 57 and
    // 58.
    logic->SelectAction(56);
    ASSERT_TRUE(logic->StartRecordAfter());
    EXPECT_EQ(logic->PreviewEntry(1, 'Q', 0, 5), 57);
    EXPECT_EQ(logic->PreviewEntry(0, 'Q', 0, 5), 58);
    // A third preview item would exceed 59, so it is refused with -1 and ReachedMax is set.
    EXPECT_EQ(logic->PreviewEntry(1, 'W', 0, 5), -1);
    EXPECT_TRUE(logic->ReachedMax());
    EXPECT_EQ(logic->Items().size(), 59u);
    logic->ConvertRecording({keyEntry('Q', true), keyEntry('Q', false), keyEntry('W', true),
                             keyEntry('W', false)});
    logic->FinishRecording();
    // All four entries are converted, but only the two that fit are kept.
    ASSERT_EQ(stored().MacroListCount, 59);
    EXPECT_TRUE(sameAction(stored().MacroList[57], key('Q', true)));
    EXPECT_TRUE(sameAction(stored().MacroList[58], key('Q', false)));

    // A new recording keeps its first 59 actions; the 59th here is a press whose release was
    // cut away, and the error removal takes it.
    fill(70);
    EXPECT_EQ(stored().MacroListCount, 58);
}

TEST_F(ManagerFixture, RecordAfterInsertsBehindTheSelectedAction) {
    logic->SetAutoDelay(false);
    ASSERT_TRUE(logic->InsertMouseClick(1));  // left down, left up
    // Turning Loop on here stores count 1, which the record-after must keep.
    logic->SetLoop(true);
    logic->SelectAction(0);
    ASSERT_TRUE(logic->StartRecordAfter());
    EXPECT_EQ(logic->PreviewEntry(1, 'B', 0, 0), 1);
    EXPECT_EQ(logic->PreviewEntry(0, 'B', 0, 40), 2);
    ASSERT_EQ(logic->Items().size(), 4u);
    // Items inserted behind action 0 push the mouse release from 1 to 3.
    EXPECT_EQ(logic->Items()[3].Kind, TActionItemKind::MouseUp);
    logic->ConvertRecording({keyEntry('B', true), timeEntry(40), keyEntry('B', false)});
    logic->FinishRecording();
    expectActions(actionsOf(stored()), {button(1, true), key('B', true), key('B', false), button(1, false)});
    EXPECT_EQ(stored().nLoopCount, 1);  // the options stay
}

TEST_F(ManagerFixture, ToolsRunErrorRemovalAndDelayEditClamps) {
    logic->SetAutoDelay(true);
    ASSERT_TRUE(logic->StartRecording());
    // 'A' is pressed and never released.
    logic->ConvertRecording({keyEntry('A', true), timeEntry(50), keyEntry('B', true), timeEntry(5),
                             keyEntry('B', false)});
    logic->FinishRecording();
    // A was left pressed: the removal takes its press away.
    expectActions(actionsOf(stored()), {delay(50), key('B', true), delay(5), key('B', false)});
    EXPECT_EQ(stored().HaveErrors, 0);
    // SetDelay clamps a value to 1 … 65535: 70000 is stored as 65535 and 0 as 1.
    EXPECT_TRUE(logic->SetDelay(0, 70000));
    EXPECT_EQ(actionValue(stored().MacroList[0]), 65535);
    EXPECT_TRUE(logic->SetDelay(2, 0));
    EXPECT_EQ(actionValue(stored().MacroList[2]), 1);
    // SetDelay refuses any action that is not a delay.
    EXPECT_FALSE(logic->SetDelay(1, 20));  // a key, not a delay
    logic->SelectAction(1);
    // Moving action 1 up gives [B down, 65535, 1, B up], and the selection follows it to 0.
    ASSERT_TRUE(logic->ApplyTool(TActionTool::MoveUp));
    expectActions(actionsOf(stored()), {key('B', true), delay(65535), delay(1), key('B', false)});
    EXPECT_EQ(logic->SelectedAction(), 0);
}

TEST_F(ManagerFixture, MacroListNewDeleteRename) {
    // An empty name is refused, and an existing name selects that macro and creates nothing.
    EXPECT_EQ(logic->NewMacro(u""), TNewMacroResult::EmptyName);
    EXPECT_EQ(logic->NewMacro(u"Macro2"), TNewMacroResult::Selected);
    EXPECT_EQ(logic->CurrentMacro(), 1);
    // A new macro becomes current and gets the next nMacroIndex, 2.
    EXPECT_EQ(logic->NewMacro(u"Jump"), TNewMacroResult::Created);
    EXPECT_EQ(logic->CurrentMacroName(), u"Jump");
    EXPECT_EQ(stored(2).nMacroIndex, 2);
    for (int i = 3; i < 30; ++i)
        ASSERT_EQ(logic->NewMacro(u"M" + utf8ToUtf16(std::to_string(i))), TNewMacroResult::Created);
    // After 30 macros exist, NewMacro reports Full.
    EXPECT_EQ(logic->NewMacro(u"One more"), TNewMacroResult::Full);

    EXPECT_FALSE(logic->RenameMacro(0, u"Macro2"));             // taken
    EXPECT_FALSE(logic->RenameMacro(0, u""));
    // Here a 51-unit name is refused outright, while TuiMacroClass::CreateNewMacro cuts such a
    // name to 50.
    EXPECT_FALSE(logic->RenameMacro(0, std::u16string(51, u'x')));
    EXPECT_TRUE(logic->RenameMacro(0, std::u16string(50, u'x')));
    EXPECT_EQ(logic->MacroNames()[0], std::u16string(50, u'x'));

    logic->SelectMacro(1);
    // Moving the current macro up carries the current index with it and renumbers the stored
    // records.
    logic->MoveMacroUp(1);
    EXPECT_EQ(logic->MacroNames()[0], u"Macro2");
    EXPECT_EQ(logic->CurrentMacro(), 0);
    EXPECT_EQ(stored(0).nMacroIndex, 0);
}

TEST_F(ManagerFixture, DeletingEveryMacroLeavesNothingCurrent) {
    // The click gives macro 0 actions, so the check after deleting it shows the items are rebuilt
    // from Macro2, which is empty.
    ASSERT_TRUE(logic->InsertMouseClick(1));
    logic->DeleteMacro(0);
    EXPECT_EQ(logic->MacroNames(), std::vector<std::u16string>{u"Macro2"});
    EXPECT_EQ(logic->CurrentMacroName(), u"Macro2");
    EXPECT_TRUE(logic->Items().empty());
    logic->DeleteMacro(0);
    EXPECT_TRUE(logic->MacroNames().empty());
    EXPECT_FALSE(logic->HasCurrentMacro());
    EXPECT_TRUE(logic->Items().empty());
    // With nothing current, the items and the total delay are empty and zero.
    EXPECT_EQ(logic->TotalDelay(), 0u);
}

}  // namespace
}  // namespace orn
