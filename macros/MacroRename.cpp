/*
 * Tracks renaming of the current macro as three states. Begin moves from Idle to Editing, and
 * Commit or Cancel returns to Idle. RefusalShown and RefusalClosed swap Editing and ShowingRefusal
 * around a refusal message, so that FocusLost ignores the focus the message takes.
 */
#include "macros/MacroRename.h"

#include "macros/MacroManagerLogic.h"

namespace orn {

bool TMacroRename::Begin(const TMacroManagerLogic& logic) {
    if (!logic.HasCurrentMacro()) return false;
    state_ = TRenameState::Editing;
    return true;
}

TRenameOutcome TMacroRename::Commit(TMacroManagerLogic& logic, const std::u16string& name) {
    if (!Editing()) return TRenameOutcome::NotEditing;
    // Committing the macro's own name ends the edit without calling the rename.
    if (name == logic.CurrentMacroName()) {
        state_ = TRenameState::Idle;
        return TRenameOutcome::Unchanged;
    }
    // The edit stays open on refusal. Any refused non-empty name, including one over 50
    // characters, is reported as NameTaken.
    if (!logic.RenameMacro(logic.CurrentMacro(), name))
        return name.empty() ? TRenameOutcome::EmptyName : TRenameOutcome::NameTaken;
    state_ = TRenameState::Idle;
    return TRenameOutcome::Renamed;
}

bool TMacroRename::Cancel() {
    // Unlike FocusLost, Cancel also ends an edit while a refusal is showing.
    if (!Editing()) return false;
    state_ = TRenameState::Idle;
    return true;
}

bool TMacroRename::FocusLost() {
    if (state_ != TRenameState::Editing) return false;
    state_ = TRenameState::Idle;
    return true;
}

void TMacroRename::RefusalShown() {
    if (state_ == TRenameState::Editing) state_ = TRenameState::ShowingRefusal;
}

void TMacroRename::RefusalClosed() {
    if (state_ == TRenameState::ShowingRefusal) state_ = TRenameState::Editing;
}

std::string TMacroRename::RefusalText(TRenameOutcome outcome) {
    switch (outcome) {
    case TRenameOutcome::EmptyName: return "Please enter a macro name.";
    case TRenameOutcome::NameTaken: return "A macro of this name already exists!";
    default: return {};
    }
}

}  // namespace orn
