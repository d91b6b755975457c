// How the macro manager shows its two lists: the macros with their error marks, and the actions
// of the current macro. Rendering only: what the rows hold comes from TMacroManagerLogic.
#pragma once

#include <QPixmap>

#include <string>
#include <vector>

#include "macros/MacroManagerLogic.h"

class QListWidget;

namespace orn::ui {

// The error mark of a macro (binding name "ERRORICON").
QPixmap MacroErrorMark();
// Refills the macro list, one row per name, nothing selected.
void FillMacroListItems(QListWidget* list, const std::vector<std::u16string>& names, const std::vector<bool>& errors);
// The marks follow the records (every edit repairs errors).
void UpdateMacroErrorMarks(QListWidget* list, const std::vector<bool>& errors);
// Refills the action list, nothing selected.
void FillActionListItems(QListWidget* list, const std::vector<TActionItem>& items);

}  // namespace orn::ui
