// "Macro Manager" (menu item 1101) for a button slot: the macro manager opens on the slot's
// macro; afterwards the slot takes the macro selected at OK ("Disable" when that macro is gone),
// the buttons of all five profiles follow the database, and the Macro sub-menu and the captions
// are rebuilt. Also the window's other re-bindings, which tell the user of buttons that lost
// their macro in one message.
#pragma once

#include <QString>

#include "macros/ui/FrmMacro.h"

#include <functional>
#include <string>

class QWidget;

namespace orn {
class TDM;
class TMacroBinding;
class TuiMacroSetClass;
}  // namespace orn

namespace orn::ui {

class TButtonFunctionMenu;

// (database, proposed macro name, parent, binding, done): opens the manager and returns before it
// closes; `done` runs once it closed.
using TMacroManagerOpener =
    std::function<void(TuiMacroSetClass&, const QString&, QWidget*, TMacroBinding*, TMacroManagerDone)>;

// Opens the manager for `slot` of the current profile and returns at once. Once it closed, the
// result lands in that profile and slot, even when another profile is current by then; then
// `finished` runs with whether a slot, a profile or the macros changed (only then has the caller
// anything to mark changed).
void OpenMacroManagerPath(TButtonFunctionMenu& menu, TDM& dm, TuiMacroSetClass& macroSet, int slot,
                          QWidget* window, const TMacroManagerOpener& open = {},
                          std::function<void(bool changed)> finished = {});

// Re-binds the buttons of all five profiles to the database (after a profile switch or load);
// names the buttons that lost their macro in one warning; rebuilds the sub-menu and captions.
// Returns whether any profile changed.
bool RebindAllProfiles(TButtonFunctionMenu& menu, TDM& dm, TuiMacroSetClass& macroSet, QWidget* window);

// The apply's re-binding, with the captions refreshed: the message naming the buttons that lost
// their macro (the apply shows it), or empty.
std::string RebindBeforeApply(TButtonFunctionMenu& menu, TDM& dm, TuiMacroSetClass& macroSet);

}  // namespace orn::ui
