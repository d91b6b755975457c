// Renaming in the name box as a state: what ends the edit, what keeps it going, and that the
// focus taken by the refusal message does not end it.
#include <gtest/gtest.h>

#include "macros/MacroManagerLogic.h"
#include "macros/MacroRename.h"

namespace orn {
namespace {

// Each case starts a fresh rename on macro "Alpha" and runs its steps in order. A rename to a new
// name and an unchanged commit both end the edit. An empty or taken name is refused while editing
// goes on. Losing focus also ends the edit.
TEST(MacroRename, RefusalsKeepEditingAndOnlyAnEndLeavesIt) {
    struct Step {
        // A nullptr step loses the focus instead of committing, and that step's outcome is not
        // checked.
        const char16_t* name;  // committed; nullptr = the focus is lost instead
        TRenameOutcome outcome;
        TRenameState after;
    };
    const std::vector<std::vector<Step>> cases = {
        {{u"Gamma", TRenameOutcome::Renamed, TRenameState::Idle}},
        {{u"Alpha", TRenameOutcome::Unchanged, TRenameState::Idle}},
        {{u"", TRenameOutcome::EmptyName, TRenameState::Editing},
         {u"Beta", TRenameOutcome::NameTaken, TRenameState::Editing},
         {u"Delta", TRenameOutcome::Renamed, TRenameState::Idle}},
        {{nullptr, TRenameOutcome::NotEditing, TRenameState::Idle}},
    };
    for (const auto& steps : cases) {
        // Each case gets its own database, so an earlier case's rename cannot affect a later one.
        // A set must exist before macros can be created.
        TuiMacroSetClass db;
        ASSERT_TRUE(db.CreateNewMacroSet(u"Set"));
        ASSERT_TRUE(db.CreateNewMacro(u"Alpha"));
        ASSERT_TRUE(db.CreateNewMacro(u"Beta"));
        TMacroManagerLogic logic(db);
        logic.SelectMacro(0);
        TMacroRename rename;
        // Begin needs a current macro, which SelectMacro(0) provides.
        ASSERT_TRUE(rename.Begin(logic));
        for (const Step& s : steps) {
            if (s.name == nullptr) {
                EXPECT_TRUE(rename.FocusLost());
            } else {
                EXPECT_EQ(rename.Commit(logic, s.name), s.outcome);
            }
            EXPECT_EQ(rename.State(), s.after);
        }
        // Once the edit has ended, any further commit is refused as NotEditing.
        EXPECT_EQ(rename.Commit(logic, u"late"), TRenameOutcome::NotEditing);
    }
    EXPECT_EQ(TMacroRename::RefusalText(TRenameOutcome::NameTaken), "A macro of this name already exists!");
}

TEST(MacroRename, TheRefusalsFocusDoesNotEndTheEdit) {
    TuiMacroSetClass db;
    ASSERT_TRUE(db.CreateNewMacroSet(u"Set"));
    TMacroManagerLogic logic(db);
    TMacroRename rename;
    // With no macro selected there is nothing to rename, so Begin fails.
    EXPECT_FALSE(rename.Begin(logic));  // no macro
    ASSERT_TRUE(db.CreateNewMacro(u"Alpha"));
    logic.SelectMacro(0);
    ASSERT_TRUE(rename.Begin(logic));
    // While the refusal message is shown, the focus it takes is ignored: FocusLost returns false.
    rename.RefusalShown();
    EXPECT_FALSE(rename.FocusLost());
    rename.RefusalClosed();
    EXPECT_EQ(rename.State(), TRenameState::Editing);
    // Cancel ends the edit and leaves the macro's name as it was.
    EXPECT_TRUE(rename.Cancel());
    EXPECT_EQ(logic.CurrentMacroName(), u"Alpha");
}

}  // namespace
}  // namespace orn
