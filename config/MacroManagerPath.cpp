#include "config/MacroManagerPath.h"

#include "common/records/WideText.h"
#include "common/storage/DMUnit.h"
#include "common/ui/Translate.h"
#include "common/ui/WarningDialog.h"
#include "config/ButtonAssignment.h"
#include "config/ButtonFunctionMenu.h"
#include "macros/ui/FrmMacro.h"

namespace orn::ui {

bool RunMacroManagerPath(TButtonFunctionMenu& menu, TDM& dm, TuiMacroSetClass& macroSet, int slot,
                         QWidget* window, const TMacroManagerOpener& open) {
    if (slot < 0 || slot >= kAssignableSlots) return false;
    TMOUSECONFIGINFO& config = dm.FCurrentProfileInfo.ConfigInfo;
    const TBUTTONFUNCINFO& entry = config.ButtonFuncInfo[slot];
    const std::u16string proposed = wideText(entry.MacroName);
    QString name = QString::fromStdU16String(proposed);
    bool needUpdate = false;
    const int result = open ? open(macroSet, name, needUpdate, window)
                            : ShowMacroManager(macroSet, name, needUpdate, window);
    const TAssignResult r =
        ApplyMacroManagerResult(config, slot, result, name.toStdU16String(), needUpdate, &macroSet);
    // The sub-menu lists the macros as the manager left them, also after CANCEL.
    menu.RebuildMacroMenu();
    if (r.Outcome == TAssignOutcome::Refused)
        ShowWarningDialog(Translate(QString::fromStdString(r.WarningTitle)),
                          Translate(QString::fromStdString(r.WarningText)), {}, window);
    if (r.Outcome != TAssignOutcome::Assigned) {
        menu.RefreshCaptions();
        return false;
    }
    dm.SaveBackToCurrentProfileInfo();
    menu.RefreshCaptions();
    return true;
}

}  // namespace orn::ui
