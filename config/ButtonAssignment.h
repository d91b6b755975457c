// Assigning a menu choice to a button slot of the current profile: the "Click" guard, the key
// dialogs, the Basic/Advanced/Media tables, the microphone mask, macros with their limit and
// their re-binding to the macro database. No Qt: the dialogs come in as functions and the
// warnings go out in the result, for the window to show.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "config/ButtonFunctions.h"
#include "macros/MacroBinding.h"

namespace orn {

class TuiMacroSetClass;

// Different macros that buttons may carry at once (the number the warning names).
constexpr int kMaxMacrosOnButtons = 5;

// The key dialogs an assignment opens; each edits the record it is given and returns 1 for OK.
struct TKeyDialogs {
    std::function<int(TSINGLEKEYINFO&)> SingleKey;
    std::function<int(TCOMBOKEYINFO&)> ComboKey;
    std::function<int(TADVANCEDFIREKEYINFO&)> FireKey;
};

// Filled for every menu choice.
struct TSelectedMenuItemInfo {
    std::u16string MacroSetName;
    std::u16string MacroName;
    int MacroSetIndex = 0;
    int MacroIndex = -1;
    int AMenuItemId = 0;
};

enum class TAssignOutcome {
    Assigned,      // the slot holds the new function
    Refused,       // a warning explains why; the slot is as it was
    Cancelled,     // a key dialog was not closed with OK; nothing changed
    MacroManager,  // 1101: the caller opens the macro manager
    NoFunction,    // an ID that assigns nothing (a sub-menu, a stale macro entry)
};

struct TAssignResult {
    TAssignOutcome Outcome = TAssignOutcome::NoFunction;
    std::string WarningTitle;  // untranslated; empty unless Refused
    std::string WarningText;
};

// The macro list the menu shows: the current set of the database (its first set when none is
// current); empty without a database.
struct TMacroListView {
    std::u16string SetName;
    std::vector<TMACROKEYINFO> Macros;
};
TMacroListView CurrentMacroList(const TuiMacroSetClass* db);

TSelectedMenuItemInfo SelectedMenuItemInfo(int menuItemId, const TuiMacroSetClass* db);

// Assigns menu item `menuItemId` to slot 0..8 of `config`. The caller writes the profile back and
// marks the settings changed whatever the outcome.
TAssignResult AssignButtonFunction(TMOUSECONFIGINFO& config, int slot, int menuItemId, const TKeyDialogs& dialogs,
                                   const TuiMacroSetClass* db);

// What the macro manager left: its dialog result, the macro selected at OK and whether the
// database changed. Assigns that macro to the slot (or "Disable" when it is gone).
TAssignResult ApplyMacroManagerResult(TMOUSECONFIGINFO& config, int slot, int dialogResult,
                                      const std::u16string& selectedName, bool databaseChanged,
                                      const TuiMacroSetClass* db);

}  // namespace orn
