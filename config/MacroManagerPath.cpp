#include "config/MacroManagerPath.h"

#include "common/records/WideText.h"
#include "common/storage/DMUnit.h"
#include "common/ui/Translate.h"
#include "common/ui/WarningDialog.h"
#include "config/ButtonAssignment.h"
#include "config/ButtonFunctionMenu.h"
#include "macros/MacroBinding.h"
#include "macros/ui/FrmMacro.h"

#include <cstring>
#include <memory>

namespace orn::ui {

namespace {
void tell(const std::vector<TUnboundButton>& lost, QWidget* window) {
    if (lost.empty()) return;
    ShowWarningDialog(Translate(QStringLiteral("Warning")), QString::fromStdString(UnboundButtonsMessage(lost)), {},
                      window);
}
}  // namespace

void OpenMacroManagerPath(TButtonFunctionMenu& menu, TDM& dm, TuiMacroSetClass& macroSet, int slot,
                          QWidget* window, const TMacroManagerOpener& open, std::function<void(bool)> finished) {
    if (slot < 0 || slot >= kAssignableSlots) return;
    const int profile = dm.FProfileIndex;
    const QString proposed =
        QString::fromStdU16String(wideText(dm.FCurrentProfileInfo.ConfigInfo.ButtonFuncInfo[slot].MacroName));
    // The manager re-binds all profiles at each change of the list and tells the user itself.
    auto binding = std::make_shared<TMacroBinding>(dm, macroSet);
    auto done = [&menu, &dm, &macroSet, slot, window, profile, binding,
                 finished = std::move(finished)](const TMacroManagerOutcome& out) {
        const bool current = profile == dm.FProfileIndex;
        // The profile was switched meanwhile: the edit still belongs to the one it was made on.
        auto other = current ? nullptr : std::make_unique<TMouseProfileInfo>();
        if (other && !dm.ReadProfileInfo(*other, profile)) other.reset();
        TAssignResult r;
        bool slotChanged = false;
        if (current || other) {
            TMOUSECONFIGINFO& config = current ? dm.FCurrentProfileInfo.ConfigInfo : other->ConfigInfo;
            const TBUTTONFUNCINFO before = config.ButtonFuncInfo[slot];
            r = ApplyMacroManagerResult(config, slot, out.Result, out.MacroName.toStdU16String(), out.NeedUpdate,
                                        &macroSet);
            slotChanged = std::memcmp(&before, &config.ButtonFuncInfo[slot], sizeof before) != 0;
        }
        // The same macro chosen again is no change.
        const bool assigned = r.Outcome == TAssignOutcome::Assigned && slotChanged;
        if (assigned && current) dm.SaveBackToCurrentProfileInfo();
        if (assigned && other) {
            dm.SaveBackToProfileInfo(*other, profile);
            dm.SetProfileChanged(profile, true);
        }
        // Edits of the macros' actions reach the copies the buttons carry; the slot itself was
        // assigned above, so nothing it lost is news to the user.
        const TRebindResult after = binding->Rebind();
        tell(after.Disabled, window);
        // The sub-menu lists the macros as the manager left them, also after CANCEL.
        menu.RebuildMacroMenu();
        if (r.Outcome == TAssignOutcome::Refused)
            ShowWarningDialog(Translate(QString::fromStdString(r.WarningTitle)),
                              Translate(QString::fromStdString(r.WarningText)), {}, window);
        menu.RefreshCaptions();
        // Edits of the macros (kept in the database also after CANCEL) are changes too.
        if (finished) finished(assigned || after.AnyChanged() || out.NeedUpdate);
    };
    if (open)
        open(macroSet, proposed, window, binding.get(), std::move(done));
    else
        OpenMacroManager(macroSet, proposed, window, binding.get(), std::move(done));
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
