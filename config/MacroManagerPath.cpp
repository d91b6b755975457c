#include "config/MacroManagerPath.h"

#include "common/records/WideText.h"
#include "common/storage/DMUnit.h"
#include "common/ui/Translate.h"
#include "common/ui/WarningDialog.h"
#include "config/ButtonAssignment.h"
#include "config/ButtonFunctionMenu.h"
#include "macros/MacroBinding.h"
#include "macros/ui/FrmMacro.h"

namespace orn::ui {

namespace {
void tell(const std::vector<TUnboundButton>& lost, QWidget* window) {
    if (lost.empty()) return;
    ShowWarningDialog(Translate(QStringLiteral("Warning")), QString::fromStdString(UnboundButtonsMessage(lost)), {},
                      window);
}
}  // namespace

bool RunMacroManagerPath(TButtonFunctionMenu& menu, TDM& dm, TuiMacroSetClass& macroSet, int slot,
                         QWidget* window, const TMacroManagerOpener& open) {
    if (slot < 0 || slot >= kAssignableSlots) return false;
    TMOUSECONFIGINFO& config = dm.FCurrentProfileInfo.ConfigInfo;
    const TBUTTONFUNCINFO& entry = config.ButtonFuncInfo[slot];
    const std::u16string proposed = wideText(entry.MacroName);
    QString name = QString::fromStdU16String(proposed);
    bool needUpdate = false;
    // The manager re-binds all profiles at each change of the list and tells the user itself.
    TMacroBinding binding(dm, macroSet);
    const int result = open ? open(macroSet, name, needUpdate, window)
                            : ShowMacroManager(macroSet, name, needUpdate, window, &binding);
    const TAssignResult r =
        ApplyMacroManagerResult(config, slot, result, name.toStdU16String(), needUpdate, &macroSet);
    // Edits of the macros' actions reach the copies the buttons carry; the slot itself was
    // assigned above, so nothing it lost is news to the user.
    const TRebindResult after = binding.Rebind();
    tell(after.Disabled, window);
    // The sub-menu lists the macros as the manager left them, also after CANCEL.
    menu.RebuildMacroMenu();
    if (r.Outcome == TAssignOutcome::Refused)
        ShowWarningDialog(Translate(QString::fromStdString(r.WarningTitle)),
                          Translate(QString::fromStdString(r.WarningText)), {}, window);
    if (r.Outcome != TAssignOutcome::Assigned) {
        menu.RefreshCaptions();
        return after.AnyChanged();
    }
    dm.SaveBackToCurrentProfileInfo();
    menu.RefreshCaptions();
    return true;
}

bool RebindAllProfiles(TButtonFunctionMenu& menu, TDM& dm, TuiMacroSetClass& macroSet, QWidget* window) {
    const TRebindResult r = TMacroBinding(dm, macroSet).Rebind();
    menu.RebuildMacroMenu();
    menu.RefreshCaptions();
    tell(r.Disabled, window);
    return r.AnyChanged();
}

std::string RebindBeforeApply(TButtonFunctionMenu& menu, TDM& dm, TuiMacroSetClass& macroSet) {
    const TRebindResult r = TMacroBinding(dm, macroSet).Rebind();
    if (r.AnyChanged()) menu.RefreshCaptions();
    return UnboundButtonsMessage(r.Disabled);
}

}  // namespace orn::ui
