// Renaming the current macro in the name box of the macro manager, as a state of its own: idle,
// editing, or editing while a refusal is shown (when losing the focus to that message must not
// end the edit). No Qt: the window feeds it the text and its focus changes.
#pragma once

#include <string>

namespace orn {

class TMacroManagerLogic;

enum class TRenameState { Idle, Editing, ShowingRefusal };
enum class TRenameOutcome {
    Renamed,    // the edit ended with the new name
    Unchanged,  // the edit ended; the name was the macro's own
    EmptyName,  // refused; the edit goes on
    NameTaken,  // refused; the edit goes on
    NotEditing,
};

class TMacroRename {
public:
    TRenameState State() const { return state_; }
    bool Editing() const { return state_ != TRenameState::Idle; }

    // False, staying idle, without a current macro.
    bool Begin(const TMacroManagerLogic& logic);
    // Enter: renames through the logic (which carries the buttons along).
    TRenameOutcome Commit(TMacroManagerLogic& logic, const std::u16string& name);
    // Escape, or the focus lost: ends without renaming. Returns whether an edit ended; the focus
    // that the refusal message takes does not end it.
    bool Cancel();
    bool FocusLost();
    // The window shows the refusal between these two.
    void RefusalShown();
    void RefusalClosed();

    // The message of a refusal (untranslated); empty for the other outcomes.
    static std::string RefusalText(TRenameOutcome outcome);

private:
    TRenameState state_ = TRenameState::Idle;
};

}  // namespace orn
