/*
 * Turns a menu item ID into a new function on one button slot of a mouse configuration, and folds
 * the macro manager's answer back into a slot. AssignButtonFunction applies the last-Click guard
 * first. It then sends macro IDs to assignMacro and all other IDs through the function catalogue,
 * editing a copy of the slot that is written back only on success. Macro assignments check the
 * limit of different macros across the checked entries and re-bind the buttons' macros to the
 * database. Outcomes and untranslated warning texts are returned; nothing is shown here.
 */
#include "config/ButtonAssignment.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "common/records/FieldHelpers.h"
#include "common/records/ShortcutLists.h"
#include "common/records/WideText.h"
#include "macros/uiMacroSetClass.h"

namespace orn {

namespace {

// Both the Click count and the macro limit scan these ten entries, though assignments accept only
// slots below kAssignableSlots.
constexpr int kEntriesChecked = 10;  // the nine slots and the profile button
static_assert(kMenuFirstMacro == kMacroMenuItemFirst);

TAssignResult refused(std::string title, std::string text) {
    return {TAssignOutcome::Refused, std::move(title), std::move(text)};
}

std::vector<TMACROKEYINFO> macrosOfSet(const TuiMacroListOfMacroSet& set) {
    // A count above kMacrosPerList is cut to the array's size.
    const int n = std::min<int>(set.MacroArrayCount, kMacrosPerList);
    return std::vector<TMACROKEYINFO>(set.MacroArrays, set.MacroArrays + n);
}

std::u16string macroName(const TMACROKEYINFO& m) { return wideText(m.szMacroName); }

// True when at most one checked entry is a mouse Click and the slot holds the Click row; it runs
// before the choice is read, so that slot refuses every choice, Click included.
bool isLastClick(const TMOUSECONFIGINFO& c, int slot) {
    int clicks = 0;
    for (int i = 0; i < kEntriesChecked; ++i) {
        const TBUTTONFUNCINFO& b = c.ButtonFuncInfo[i];
        if (b.FunctionType == kFuncTypeMouse && b.FunctionIndex == kCatClick) ++clicks;
    }
    return clicks <= 1 && c.ButtonFuncInfo[slot].FunctionIndex == kCatClick;
}

// Counted by nMacroIndex, the list position assignMacro stores, so one macro on two buttons counts
// once.
int distinctMacrosOnButtons(const TMOUSECONFIGINFO& c) {
    std::set<int> used;
    for (int i = 0; i < kEntriesChecked; ++i)
        if (c.ButtonFuncInfo[i].FunctionType == kFuncTypeMacro) used.insert(c.ButtonFuncInfo[i].MacroKeyInfo.nMacroIndex);
    return static_cast<int>(used.size());
}

// Macro at list position `position` onto slot `slot`; refused past the limit.
TAssignResult assignMacro(TMOUSECONFIGINFO& c, int slot, int position, const TMacroListView& list,
                          const TuiMacroSetClass* db) {
    if (position < 0 || position >= static_cast<int>(list.Macros.size()) || position >= kMacrosPerList)
        return {TAssignOutcome::NoFunction, {}, {}};
    // The slot is written in place so the count sees the new macro: with five different macros
    // elsewhere, a sixth gives 6 > 5 and the backup is restored.
    const TBUTTONFUNCINFO backup = c.ButtonFuncInfo[slot];
    TBUTTONFUNCINFO& b = c.ButtonFuncInfo[slot];
    SetCatalogueRow(b, kCatMacro);
    b.MenuItemId = kMenuFirstMacro + position;
    // Both names keep the 30 units their fields hold.
    setWide(b.MacroSetName, list.SetName);
    setWide(b.MacroName, macroName(list.Macros[static_cast<std::size_t>(position)]));
    b.MacroKeyInfo = list.Macros[static_cast<std::size_t>(position)];
    b.MacroKeyInfo.nMacroIndex = static_cast<Word>(position);
    if (distinctMacrosOnButtons(c) > kMaxMacrosOnButtons) {
        c.ButtonFuncInfo[slot] = backup;
        return refused("Warning!", "You can assign macros to buttons shall not exceed 5 .");
    }
    RebindButtonMacros(c, db);
    return {TAssignOutcome::Assigned, {}, {}};
}

}  // namespace

TMacroListView CurrentMacroList(const TuiMacroSetClass* db) {
    if (db == nullptr || db->GetMacroSetCount() == 0) return {};
    int index = db->CurrentMacroSetIndex();
    // An out-of-range current index falls back to the first set.
    if (index < 0 || index >= db->GetMacroSetCount()) index = 0;
    const TuiMacroListOfMacroSet& set = db->MacroSetList()[static_cast<std::size_t>(index)];
    return {macroSetName(set), macrosOfSet(set)};
}

TSelectedMenuItemInfo SelectedMenuItemInfo(int a, const TuiMacroSetClass* db) {
    TSelectedMenuItemInfo info;
    info.AMenuItemId = a;
    // For 1105, a/100 is 11 so the macro branch runs, and MacroIndex is 3; the macro name is
    // filled only if 3 lies inside the current list.
    info.MacroIndex = a % 100 - 2;
    if (a / 100 == 11) {
        const TMacroListView list = CurrentMacroList(db);
        info.MacroSetName = list.SetName;
        if (info.MacroIndex >= 0 && info.MacroIndex < static_cast<int>(list.Macros.size()))
            info.MacroName = macroName(list.Macros[static_cast<std::size_t>(info.MacroIndex)]);
    }
    return info;
}

TAssignResult AssignButtonFunction(TMOUSECONFIGINFO& c, int slot, int a, const TKeyDialogs& dialogs,
                                   const TuiMacroSetClass* db) {
    // An out-of-range slot returns the default, NoFunction, with the configuration untouched.
    if (slot < 0 || slot >= kAssignableSlots) return {};
    if (isLastClick(c, slot)) return refused("Warning", "At least one \"Click\" function to be retained.");

    if (a == kMenuMacroManager) return {TAssignOutcome::MacroManager, {}, {}};
    if (a >= kMenuFirstMacro && a <= kMenuLastMacro)
        return assignMacro(c, slot, a - kMenuFirstMacro, CurrentMacroList(db), db);

    const TFunctionCatalogueRow* row = CatalogueRowOfMenuItem(a);
    // Unknown IDs and the catalogue's macro row assign nothing; macros come only through the ID
    // range above.
    if (row == nullptr || row->Index == kCatMacro) return {};
    // Edits a copy, so a cancelled dialog leaves the slot as it was.
    TBUTTONFUNCINFO copy = c.ButtonFuncInfo[slot];
    switch (row->Index) {
        case kCatSingleKey: {
            TSINGLEKEYINFO key = copy.SingleKeyInfo;
            // A missing dialog counts as cancelled; only a return of 1 keeps the edited key.
            if (!dialogs.SingleKey || dialogs.SingleKey(key) != 1) return {TAssignOutcome::Cancelled, {}, {}};
            copy.SingleKeyInfo = key;
            break;
        }
        case kCatComboKey: {
            TCOMBOKEYINFO combo = copy.ComboKeyInfo;
            if (!dialogs.ComboKey || dialogs.ComboKey(combo) != 1) return {TAssignOutcome::Cancelled, {}, {}};
            copy.ComboKeyInfo = combo;
            break;
        }
        case kCatFireKey: {
            TADVANCEDFIREKEYINFO fire = copy.AdvFireKeyInfo;
            if (!dialogs.FireKey || dialogs.FireKey(fire) != 1) return {TAssignOutcome::Cancelled, {}, {}};
            copy.AdvFireKeyInfo = fire;
            break;
        }
        // Slots 0 and 1 get option 0, later slots 1.
        case kCatClick: copy.ClickOption = slot <= 1 ? 0 : 1; break;
        case kCatMuteMicrophone: SetButtonMask(copy, slot); break;
        case kCatRefresh: SetConsumerUsage(copy, kUsageRefresh); break;
        case kCatDisable: SetConsumerUsage(copy, 0); break;
        default:
            // Each table is indexed by distance from its first row, e.g. the row after kCatCut
            // reads edit entry 1; rows outside all three ranges only get their catalogue row set.
            if (row->Index >= kCatCut && row->Index <= kCatSave) {
                GetEditComboKeyInfo(row->Index - kCatCut, copy.ComboKeyInfo);
            } else if (row->Index >= kCatSwitchWindow && row->Index <= kCatLockPC) {
                GetWindowComboKeyInfo(row->Index - kCatSwitchWindow, copy.ComboKeyInfo);
            } else if (row->Index >= kCatPlayPause && row->Index <= kCatMute) {
                THID_CODE_INFO media{};
                GetMediaHIDCodeInfo(row->Index - kCatPlayPause, media);
                SetConsumerUsage(copy, media.nKeyValue1);
            }
            break;
    }
    SetCatalogueRow(copy, static_cast<CatalogueIndex>(row->Index));
    c.ButtonFuncInfo[slot] = copy;
    return {TAssignOutcome::Assigned, {}, {}};
}

TAssignResult ApplyMacroManagerResult(TMOUSECONFIGINFO& c, int slot, int dialogResult,
                                      const std::u16string& selectedName, bool databaseChanged,
                                      const TuiMacroSetClass* db) {
    if (slot < 0 || slot >= kAssignableSlots) return {};
    // Any result but 1 is a cancel; a changed database still re-binds the buttons and reports
    // Assigned, though the slot keeps its function.
    if (dialogResult != 1) {
        if (!databaseChanged) return {TAssignOutcome::Cancelled, {}, {}};
        // The macros changed under the buttons: they follow, the slot keeps its function.
        RebindButtonMacros(c, db);
        return {TAssignOutcome::Assigned, {}, {}};
    }
    const TMacroListView list = CurrentMacroList(db);
    int position = -1;
    // Among duplicate names the first match wins.
    for (std::size_t k = 0; k < list.Macros.size() && position < 0; ++k)
        if (macroName(list.Macros[k]) == selectedName) position = static_cast<int>(k);
    if (position < 0) {
        // A selected name no longer in the list leaves the slot a cleared Disable entry.
        c.ButtonFuncInfo[slot] = ClearedDisableEntry(c.ButtonFuncInfo[slot]);
        RebindButtonMacros(c, db);
        return {TAssignOutcome::Assigned, {}, {}};
    }
    return assignMacro(c, slot, position, list, db);
}

}  // namespace orn
