/*
 * Exercises TuiMacroClass as a list of macro records with a single editor (CurrentMacroAction)
 * bound to the current index. It covers creating under name and capacity rules, moving and
 * deleting, renaming, inserting whole action blocks, and round trips through TMACROKEYINFOLIST.
 * Through every change the tests demand two things. Each record's nMacroIndex must equal its
 * position. Edits made through the editor must reach the record now holding the current macro. The
 * helpers below build a four-macro list in which each macro can be recognised by the length of its
 * one delay.
 */
#include <gtest/gtest.h>

#include "macros/uiMacroClass.h"
#include "tests/macros/MacroTestHelpers.h"

using namespace orn;
using namespace orn::test;

namespace {
// Goes through at(), so a wrong index fails through at() and never reads past the list.
std::u16string nameAt(const TuiMacroClass& list, int i) {
    return wideText(list.MacroKeyInfoList().at(i).szMacroName);
}

// Checks the invariant that the stored nMacroIndex of every record up to MacroListCount equals its
// position.
void expectNumbered(const TuiMacroClass& list) {
    for (int i = 0; i < list.MacroListCount(); ++i) {
        EXPECT_EQ(list.MacroKeyInfoList()[i].nMacroIndex, i) << "macro " << i;
    }
}

// Four macros A..D, each holding one delay of its own length, with `current` current.
void fillFour(TuiMacroClass& list, int current) {
    // An ASSERT inside a void helper only returns from the helper, so the calling test carries on
    // after a failed creation.
    for (const char16_t* n : {u"A", u"B", u"C", u"D"}) ASSERT_TRUE(list.CreateNewMacro(n));
    for (int i = 0; i < 4; ++i) {
        // Each macro must be made current before its editor exists, since CurrentMacroAction
        // belongs to the current index.
        list.SetMacroListIndex(i);
        // Macro i gets a delay of i+1 ms (A=1 … D=4), which later tests use to tell which record
        // an editor reached.
        list.CurrentMacroAction()->InsertActionAfter(delay(i + 1), 0);
    }
    list.SetMacroListIndex(current);
}
}  // namespace

TEST(MacroList, CreateNewMacro) {
    TuiMacroClass list;
    // An empty list has no current macro, so it has no editor either.
    EXPECT_EQ(list.CurrentMacroAction(), nullptr);
    ASSERT_TRUE(list.CreateNewMacro(u"Macro1"));
    ASSERT_TRUE(list.CreateNewMacro(u"Macro2"));
    // A newly created macro becomes current, so the second creation moves the index to 1.
    EXPECT_EQ(list.MacroListIndex(), 1);
    EXPECT_TRUE(list.CurrentMacroAction()->IsEmpty());
    expectNumbered(list);

    // A duplicate name is refused and leaves the count and the current index as they were.
    EXPECT_FALSE(list.CreateNewMacro(u"Macro1"));
    EXPECT_EQ(list.MacroListCount(), 2);
    EXPECT_EQ(list.MacroListIndex(), 1);
    EXPECT_TRUE(list.CreateNewMacro(u"macro1"));  // macro names are case-sensitive

    // Names are cut to 50 units. "n…nX" is stored as fifty n's, so "n…nY" then collides with that
    // cut name.
    const std::u16string fifty(50, u'n');
    ASSERT_TRUE(list.CreateNewMacro(fifty + u"X"));
    EXPECT_EQ(nameAt(list, 3), fifty);
    EXPECT_FALSE(list.CreateNewMacro(fifty + u"Y"));  // the same name once cut

    while (!list.IsFull()) ASSERT_TRUE(list.CreateNewMacro(std::u16string(1, u'a' + list.MacroListCount())));
    EXPECT_FALSE(list.CreateNewMacro(u"thirty-first"));
    EXPECT_EQ(list.MacroListCount(), kMacrosPerList);
}

TEST(MacroList, MovesKeepNumbersAndTheEditorOnItsMacro) {
    TuiMacroClass list;
    fillFour(list, 1);
    // Puts B's first action on the clipboard, which must survive the moves below.
    list.CurrentMacroAction()->CopyAction(0);

    // The list goes from A,B,C,D to B,A,C,D.
    list.MoveUpMacro(1);  // the current macro moves up and stays current
    EXPECT_EQ(list.MacroListIndex(), 0);
    EXPECT_EQ(nameAt(list, 0), u"B");
    expectNumbered(list);
    // This moves A from 1 to 2. B stays at 0, so the index stays 0.
    list.MoveDownMacro(1);  // the neighbour moves; the current index follows its own macro
    EXPECT_EQ(list.MacroListIndex(), 0);
    EXPECT_EQ(nameAt(list, 0), u"B");
    // B moves to 1 and the index follows it.
    list.MoveDownMacro(0);
    EXPECT_EQ(list.MacroListIndex(), 1);
    list.MoveUpMacro(0);
    // D is already last, so this move is at the list's end and must only keep the numbering
    // intact.
    list.MoveDownMacro(3);
    expectNumbered(list);

    // The editor still edits B, where it now lies, and still holds its clipboard.
    TuiActionsClass* e = list.CurrentMacroAction();
    EXPECT_TRUE(e->HasClipboard());
    // If the editor still points at B's record, the paste raises B alone to two actions.
    e->PasteAction(0);
    const int b = list.IndexOfMacroName(u"B");
    EXPECT_EQ(list.MacroKeyInfoList()[b].MacroListCount, 2);
    for (int i = 0; i < 4; ++i) {
        if (i != b) {
            EXPECT_EQ(list.MacroKeyInfoList()[i].MacroListCount, 1) << "macro " << i;
        }
    }
    expectNumbered(list);
}

TEST(MacroList, DeleteKeepsTheIndexAndRebuildsTheEditor) {
    TuiMacroClass list;
    fillFour(list, 2);
    // Deleting A shifts C to 1 and D to 2. The index stays 2, so the editor must now be built over
    // D.
    list.DeleteMacro(0);  // index 2 now shows D
    EXPECT_EQ(list.MacroListIndex(), 2);
    expectNumbered(list);
    list.CurrentMacroAction()->InsertActionAfter(key(0x41, 1), 0);
    // The new key lands in D's record, and C keeps its single delay.
    EXPECT_EQ(list.MacroKeyInfoList()[2].MacroListCount, 2);  // D, not C
    EXPECT_EQ(list.MacroKeyInfoList()[1].MacroListCount, 1);

    list.DeleteMacro(u"D");
    // D was both current and last, so deleting it pulls the index back to the new last position,
    // 1.
    EXPECT_EQ(list.MacroListIndex(), 1);
    list.DeleteMacro(u"B");
    list.DeleteMacro(0);
    EXPECT_TRUE(list.IsEmpty());
    // Once the list is empty, the index is -1 and no editor remains.
    EXPECT_EQ(list.MacroListIndex(), -1);
    EXPECT_EQ(list.CurrentMacroAction(), nullptr);
}

TEST(MacroList, RenameReachesTheStoredRecordAfterLaterEdits) {
    TuiMacroClass list;
    fillFour(list, 0);
    // Renaming onto an existing name or from a missing one both fail.
    EXPECT_FALSE(list.ReNameMacro(u"A", u"B"));
    EXPECT_FALSE(list.ReNameMacro(u"Z", u"Y"));
    EXPECT_TRUE(list.ReNameMacro(u"A", u"Alpha"));
    // A later edit through the editor must not write a stale copy of the old name back over the
    // record.
    list.CurrentMacroAction()->InsertActionAfter(delay(9), 0);
    EXPECT_EQ(nameAt(list, 0), u"Alpha");
}

TEST(MacroList, InsertMacroBlocks) {
    const TMACROKEYINFO block = macro(u"src", {key(0x41, 1), delay(5), key(0x41, 0)});
    TuiMacroClass list;
    list.CreateNewMacro(u"M");
    // On an empty macro the editor's ActionIndex marks the end, so all three block actions are
    // appended.
    list.InsertMacroAfter(block, list.CurrentMacroAction()->ActionIndex());  // empty: appended
    TMACROKEYINFO m = list.GetCurrentMacroKeyItem();
    ASSERT_EQ(m.MacroListCount, 3);
    EXPECT_TRUE(sameAction(m.MacroList[1], delay(5)));

    // InsertMacroAfter places the block behind action 0 and InsertMacro places it in front. The
    // list goes [down, 5, up] → [down, 1, 2, 5, up] → [8, down, 1, 2, 5, up].
    list.InsertMacroAfter(macro(u"x", {delay(1), delay(2)}), 0);
    list.InsertMacro(macro(u"y", {delay(8)}), 0);
    m = list.GetCurrentMacroKeyItem();
    const std::vector<TMACROKEY> want = {delay(8), key(0x41, 1), delay(1), delay(2), delay(5), key(0x41, 0)};
    ASSERT_EQ(m.MacroListCount, 6);
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(sameAction(m.MacroList[i], want[i])) << i;
}

TEST(MacroList, OptionsAndListRoundTrip) {
    TuiMacroClass list;
    fillFour(list, 3);
    // Macro 3 gets a loop count of 7 through the last argument, with 0 in the middle one.
    list.SetMacroLoopValue(3, 0, 7);
    list.SetMacroAutoDelay(3, 1);
    TMACROKEYINFOLIST out{};
    list.GetMacroKeyInfoList(out);
    EXPECT_EQ(out.nMacroInfoCount, 4);
    EXPECT_EQ(out.MacroInfos[3].nLoopCount, 7);
    EXPECT_EQ(out.MacroInfos[3].nAutoAddDelay, 1);

    // Building from a list sets the index to 0 but creates no editor. The editor appears only with
    // the first SetMacroListIndex.
    TuiMacroClass copy(out);
    EXPECT_EQ(copy.MacroListIndex(), 0);
    EXPECT_EQ(copy.CurrentMacroAction(), nullptr);  // made by the first SetMacroListIndex
    copy.SetMacroListIndex(3);
    // D, the fourth macro, is recognised by its 4 ms delay.
    EXPECT_EQ(copy.CurrentMacroAction()->GetDelayValue(0), 4);
}
