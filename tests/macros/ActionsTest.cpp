/*
 * Tests the action editor that TuiMacroClass hands out for its current macro: counting and
 * removing errors, inserting, moving and deleting with the selection index, copy, cut and paste,
 * delay values, and a corrupt action count. Each test builds a macro list, selects a macro, edits
 * through CurrentMacroAction() and reads the result back from the list's own records. That way
 * every check proves an edit reached the list and not only the editor. Changing the current macro
 * gives an editor whose clipboard is empty.
 */
#include <gtest/gtest.h>

#include "macros/uiMacroClass.h"
#include "tests/macros/MacroTestHelpers.h"

using namespace orn;
using namespace orn::test;

namespace {
constexpr Byte kA = 0x41, kB = 0x42;

// One macro list holding one macro, with its editor.
struct OneMacro {
    TuiMacroClass list;
    // Selects the only macro so that editor() has a current macro to work on.
    explicit OneMacro(const std::vector<TMACROKEY>& actions) {
        list.SetMacroKeyInfoList(std::vector<TMACROKEYINFO>{macro(u"M", actions)});
        list.SetMacroListIndex(0);
    }
    TuiActionsClass& editor() { return *list.CurrentMacroAction(); }
    // Reads the list's record by value at each call, so it always shows the latest edits.
    TMACROKEYINFO stored() const { return list.MacroKeyInfoList().at(0); }
};

// The count is asserted first, so the loop never reads past the record's actions when the counts
// differ.
void expectActions(const TMACROKEYINFO& rec, const std::vector<TMACROKEY>& want) {
    ASSERT_EQ(rec.MacroListCount, static_cast<Integer>(want.size()));
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_TRUE(sameAction(rec.MacroList[i], want[i])) << "action " << i;
    }
}
}  // namespace

// One row per case: the actions, the error count CheckErrors must return, and the actions left
// after RemoveErrors.
struct ErrorCase {
    const char* what;
    std::vector<TMACROKEY> actions;
    int errors;
    std::vector<TMACROKEY> afterRemoval;
};

// RemoveErrors drops only the press of a key still down at the end. In the several-presses row, A
// down, delay, A down counts a repeated press and a key left down, 2 in all, and removal drops
// only the final press. A lone release or a repeated press is counted but kept. A button press and
// a key release with the same code match, so the last row has no error.
TEST(ActionErrors, CheckCountsAndRemovalRepairsOnlyKeysLeftDown) {
    const std::vector<ErrorCase> cases = {
        {"repeated press", {key(kA, 1), key(kA, 1), key(kA, 0)}, 1,
         {key(kA, 1), key(kA, 1), key(kA, 0)}},
        {"key left down", {key(kA, 1), key(kB, 1), key(kB, 0)}, 1, {key(kB, 1), key(kB, 0)}},
        {"release only", {key(kA, 0)}, 1, {key(kA, 0)}},
        {"button left down is no error", {button(1, 1)}, 0, {button(1, 1)}},
        // 256 + A and A are two entries: a release without press, and the extended key left down.
        {"extended twin", {key(kA, 1, 1), delay(5), key(kA, 0, 0)}, 2, {delay(5), key(kA, 0, 0)}},
        {"last of several presses goes", {key(kA, 1), delay(7), key(kA, 1)}, 2,
         {key(kA, 1), delay(7)}},
        {"a button shares the press code table", {button(1, 1), key(1, 0)}, 0,
         {button(1, 1), key(1, 0)}},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.what);
        OneMacro m(c.actions);
        EXPECT_EQ(m.editor().CheckErrors(), c.errors);
        // CheckErrors writes HaveErrors and ErrorCount into the list's stored record.
        EXPECT_EQ(m.stored().HaveErrors, c.errors > 0 ? 1 : 0);
        EXPECT_EQ(m.stored().ErrorCount, c.errors);
        EXPECT_EQ(m.editor().OriginalMacroKeyInfo().ErrorCount, 0);  // the editor's copy is not updated

        // The stored flags go to zero even where counted actions remain, as in the repeated-press
        // row.
        m.editor().RemoveErrors();
        expectActions(m.stored(), c.afterRemoval);
        EXPECT_EQ(m.stored().HaveErrors, 0);
        EXPECT_EQ(m.stored().ErrorCount, 0);
    }
}

// With no actions, copy, paste, insert and insert-after at index 1 all leave the macro empty; only
// InsertActionAfter at 0 adds, and it selects the new action.
TEST(ActionEditing, EmptyMacroTakesActionsOnlyByInsertAfterAtTheEnd) {
    OneMacro m({});
    EXPECT_EQ(m.editor().ActionIndex(), -1);
    m.editor().CopyAction(0);
    m.editor().PasteAction(0);
    m.editor().InsertAction(key(kA, 1), 0);
    m.editor().InsertActionAfter(key(kA, 1), 1);
    EXPECT_EQ(m.editor().GetCount(), 0);
    EXPECT_EQ(m.editor().ActionIndex(), -1);

    m.editor().InsertActionAfter(key(kA, 1), 0);
    EXPECT_EQ(m.editor().ActionIndex(), 0);
    expectActions(m.stored(), {key(kA, 1)});
}

TEST(ActionEditing, SelectionFollowsInsertDeleteAndMoves) {
    OneMacro m({key(kA, 1), key(kA, 0), delay(10)});
    TuiActionsClass& e = m.editor();
    e.SetActionIndex(1);
    // Inserting at the selected index pushes the selected action to index 2, and the selection
    // follows it.
    e.InsertAction(delay(3), 1);  // before the selected action: the selection stays on it
    EXPECT_EQ(e.ActionIndex(), 2);
    expectActions(m.stored(), {key(kA, 1), delay(3), key(kA, 0), delay(10)});

    // The selection moves with the moved action: up from 2 to 1, then down back to 2, which
    // restores the order.
    e.MoveUpAction(2);
    EXPECT_EQ(e.ActionIndex(), 1);
    e.MoveDownAction(1);
    EXPECT_EQ(e.ActionIndex(), 2);
    // Moving the first action up or the last one down changes nothing.
    e.MoveUpAction(0);
    e.MoveDownAction(3);
    expectActions(m.stored(), {key(kA, 1), delay(3), key(kA, 0), delay(10)});

    e.SetActionIndex(3);
    // Deleting the selected last action selects the one before it.
    e.DeleteAction(3);
    EXPECT_EQ(e.ActionIndex(), 2);
    e.SetActionIndex(7);  // refused
    EXPECT_EQ(e.ActionIndex(), 2);
}

TEST(ActionClipboard, CopyPastesManyTimesCutOnce) {
    OneMacro m({key(kA, 1), key(kA, 0)});
    TuiActionsClass& e = m.editor();
    // A copy stays on the clipboard, so each paste at 1 inserts another press: two pastes turn A
    // down, A up into three presses and a release.
    e.CopyAction(0);
    e.PasteAction(1);
    e.PasteAction(1);
    expectActions(m.stored(), {key(kA, 1), key(kA, 1), key(kA, 1), key(kA, 0)});

    // Cut removes action 3, the release, at once; the first paste at 0 puts it first, and the
    // second finds the clipboard empty.
    e.CutAction(3);
    EXPECT_TRUE(e.CutOperationFlag());
    e.PasteAction(0);
    e.PasteAction(0);
    expectActions(m.stored(), {key(kA, 0), key(kA, 1), key(kA, 1), key(kA, 1)});
    EXPECT_FALSE(e.HasClipboard());
}

TEST(ActionClipboard, CutPastedIntoFullMacroIsLost) {
    // A full macro of delays with one key press at 5; cutting it leaves one free slot, which the
    // inserted delay fills again.
    std::vector<TMACROKEY> full(kMacroActionsMax, delay(1));
    full[5] = key(kB, 1);
    OneMacro m(full);
    TuiActionsClass& e = m.editor();
    e.CutAction(5);
    e.InsertActionAfter(delay(2), e.GetCount() - 1);
    ASSERT_TRUE(e.IsFull());
    // Pasting into a full macro inserts nothing and still empties the clipboard, so the cut key
    // press is gone.
    e.PasteAction(0);
    EXPECT_FALSE(e.HasClipboard());
    EXPECT_EQ(m.stored().MacroListCount, kMacroActionsMax);
    for (int i = 0; i < kMacroActionsMax; ++i) EXPECT_NE(m.stored().MacroList[i].nKeyType, kActionKey);
}

TEST(ActionClipboard, LostWhenTheCurrentMacroChanges) {
    TuiMacroClass list;
    list.SetMacroKeyInfoList(std::vector<TMACROKEYINFO>{macro(u"One", {key(kA, 1)}), macro(u"Two", {})});
    list.SetMacroListIndex(0);
    // The copy is made in macro One; after switching to Two, the paste adds nothing beside the
    // inserted delay.
    list.CurrentMacroAction()->CopyAction(0);
    list.SetMacroListIndex(1);
    TuiActionsClass* e = list.CurrentMacroAction();
    EXPECT_FALSE(e->HasClipboard());
    e->InsertActionAfter(delay(4), 0);
    e->PasteAction(0);
    expectActions(list.MacroKeyInfoList()[1], {delay(4)});
}

TEST(ActionValues, DelaysAndTotal) {
    OneMacro none({key(kA, 1), key(kA, 0)});
    EXPECT_EQ(none.editor().TotalDelay(), 0u);

    OneMacro m({delay(65535), key(kA, 1), delay(10)});
    // 65535 + 10 = 65545 does not fit in 16 bits, so the total is kept in a wider unsigned value.
    EXPECT_EQ(m.editor().TotalDelay(), 65545u);
    EXPECT_EQ(m.editor().GetDelayValue(0), 65535);
    // Index 9 lies beyond the three actions and reads as 0.
    EXPECT_EQ(m.editor().GetDelayValue(9), 0);
    // 0x1234 is stored split into bytes: high 0x12, low 0x34.
    m.editor().SetDelayValue(2, 0x1234);
    EXPECT_EQ(m.stored().MacroList[2].DELAY_L, 0x34);
    EXPECT_EQ(m.stored().MacroList[2].DELAY_H, 0x12);
}

TEST(ActionEditing, CorruptCountIsReadAsTheRecordsRoom) {
    TMACROKEYINFO rec = macro(u"Bad", {});
    // A count above the record's room reads as kMacroActionsMax, and a negative one reads as 0.
    rec.MacroListCount = 5000;
    TuiActionsClass big(rec, nullptr, 0);
    EXPECT_EQ(big.GetCount(), kMacroActionsMax);
    rec.MacroListCount = -3;
    TuiActionsClass negative(rec, nullptr, 0);
    EXPECT_EQ(negative.GetCount(), 0);
}
