// "Macro Manager" (menu item 1101) for a button slot: the macro manager opens on the slot's
// macro; afterwards the slot takes the macro selected at OK ("Disable" when that macro is gone),
// the buttons' macros follow the database, and the Macro sub-menu and the captions are rebuilt.
#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace orn {
class TDM;
class TuiMacroSetClass;
}  // namespace orn

namespace orn::ui {

class TButtonFunctionMenu;

// (database, proposed macro name in / selected name out, needs-update out, parent) -> result.
using TMacroManagerOpener = std::function<int(TuiMacroSetClass&, QString&, bool&, QWidget*)>;

// Returns whether the slot or the profile changed (the caller marks the settings changed either
// way, as after every menu choice).
bool RunMacroManagerPath(TButtonFunctionMenu& menu, TDM& dm, TuiMacroSetClass& macroSet, int slot,
                         QWidget* window, const TMacroManagerOpener& open = {});

}  // namespace orn::ui
