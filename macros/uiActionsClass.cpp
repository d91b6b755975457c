/*
 * Keeps an editable copy of one macro's action list and writes it back to the owning TuiMacroClass
 * after each change. FActionsList holds the actions and FActionsIndex the current one (-1 when the
 * list is empty); FORGMacroKeyInfo holds the rest of the record. SaveBack rebuilds the record,
 * stores it in the owner and reads it back. A one-entry clipboard serves copy, cut and paste.
 * CheckErrors and RemoveErrors pair key presses with releases to count or drop the unmatched ones.
 */
#include "macros/uiActionsClass.h"

#include <algorithm>

#include "macros/uiMacroClass.h"

namespace orn {

namespace {
bool isPressKind(const TMACROKEY& a) {
    return a.nKeyType == kActionMouseButton || a.nKeyType == kActionKey ||
           a.nKeyType == kActionMediaKey;
}
}  // namespace

TuiActionsClass::TuiActionsClass(const TMACROKEYINFO& AMacroKeyInfo, TuiMacroClass* AMacroClass,
                                 int AMacroIndex)
    : FMacroClass(AMacroClass), FMacroIndex(AMacroIndex) {
    takeActions(AMacroKeyInfo);
}

void TuiActionsClass::takeActions(const TMACROKEYINFO& rec) {
    // A negative count gives an empty list and a larger one is cut to kMacroActionsMax, so at most
    // that many actions are copied.
    const int n = std::clamp<Integer>(rec.MacroListCount, 0, kMacroActionsMax);
    FActionsList.assign(rec.MacroList, rec.MacroList + n);
    FActionsIndex = n > 0 ? 0 : -1;
    FORGMacroKeyInfo = rec;
}

TMACROKEYINFO TuiActionsClass::GetMacroKeyInfo() const {
    TMACROKEYINFO rec = FORGMacroKeyInfo;
    rec.MacroListCount = GetCount();
    // Only the first GetCount() entries are written; any later entries keep what FORGMacroKeyInfo
    // held.
    std::copy(FActionsList.begin(), FActionsList.end(), rec.MacroList);
    return rec;
}

void TuiActionsClass::SetMacroKeyInfo(const TMACROKEYINFO& AMacroKeyInfo) {
    takeActions(AMacroKeyInfo);
    SaveBack();
}

void TuiActionsClass::storeInOwner(const TMACROKEYINFO& rec) {
    if (FMacroClass) FMacroClass->putMacroKeyInfo(FMacroIndex, rec);
}

void TuiActionsClass::SaveBack() {
    storeInOwner(GetMacroKeyInfo());
    // Reading the stored record back keeps FORGMacroKeyInfo as the owner holds it. Fields the
    // owner changes on storing are therefore not overwritten by the next SaveBack.
    if (FMacroClass) FMacroClass->GetMacroKeyInfoByIndex(FMacroIndex, FORGMacroKeyInfo);
}

void TuiActionsClass::InsertAction(const TMACROKEY& AAction, int AIndex) {
    if (GetIsActionsFull() || !validIndex(AIndex)) return;
    FActionsList.insert(FActionsList.begin() + AIndex, AAction);
    // If the current action sat at AIndex, it is pushed down one, and the index follows it there.
    if (FActionsIndex == AIndex) FActionsIndex = AIndex + 1;
    SaveBack();
}

void TuiActionsClass::InsertActionAfter(const TMACROKEY& AAction, int AIndex) {
    if (GetIsActionsFull()) return;
    if (validIndex(AIndex)) {
        FActionsList.insert(FActionsList.begin() + AIndex + 1, AAction);
        FActionsIndex = AIndex + 1;
    } else if (AIndex == GetCount()) {
        FActionsList.push_back(AAction);
        FActionsIndex = AIndex;
    } else {
        return;
    }
    SaveBack();
}

void TuiActionsClass::DeleteAction(int AIndex) {
    if (!validIndex(AIndex)) return;
    FActionsList.erase(FActionsList.begin() + AIndex);
    // Deleting the last entry moves the current index back to the new last one, or to -1 when the
    // list empties.
    if (FActionsIndex >= GetCount()) FActionsIndex = GetCount() - 1;
    SaveBack();
}

void TuiActionsClass::MoveUpAction(int AIndex) {
    // Index 0 has nothing above it and is ignored.
    if (AIndex < 1 || AIndex >= GetCount()) return;
    std::swap(FActionsList[AIndex], FActionsList[AIndex - 1]);
    if (FActionsIndex == AIndex) FActionsIndex = AIndex - 1;
    SaveBack();
}

void TuiActionsClass::MoveDownAction(int AIndex) {
    // The last action cannot move down: with 5 actions, AIndex 4 is refused.
    if (AIndex < 0 || AIndex >= GetCount() - 1) return;
    std::swap(FActionsList[AIndex], FActionsList[AIndex + 1]);
    if (FActionsIndex == AIndex) FActionsIndex = AIndex + 1;
    SaveBack();
}

void TuiActionsClass::CopyAction(int AIndex) {
    if (!validIndex(AIndex)) return;
    FSavedActionsList.assign(1, FActionsList[AIndex]);
    FCutOperationFlag = false;
    SaveBack();
}

void TuiActionsClass::CutAction(int AIndex) {
    if (!validIndex(AIndex)) return;
    FSavedActionsList.assign(1, FActionsList[AIndex]);
    DeleteAction(AIndex);
    // Marks the clipboard entry as cut, so the next paste uses it only once.
    FCutOperationFlag = true;
}

void TuiActionsClass::PasteAction(int AIndex) {
    if (FSavedActionsList.empty()) return;
    InsertAction(FSavedActionsList.front(), AIndex);
    // A cut action is pasted once and then dropped; a copied one stays for further pastes.
    if (FCutOperationFlag) {
        FSavedActionsList.clear();
        FCutOperationFlag = false;
    }
}

int TuiActionsClass::GetDelayValue(int AIndex) const {
    return validIndex(AIndex) ? actionValue(FActionsList[AIndex]) : 0;
}

void TuiActionsClass::SetDelayValue(int AIndex, int ADelay) {
    if (!validIndex(AIndex)) return;
    // The delay is split into a low and a high byte: 300 gives DELAY_L 44 and DELAY_H 1. Bits
    // above 16 are dropped.
    FActionsList[AIndex].DELAY_L = static_cast<Byte>(ADelay & 0xFF);
    FActionsList[AIndex].DELAY_H = static_cast<Byte>((ADelay >> 8) & 0xFF);
    SaveBack();
}

void TuiActionsClass::SetActionIndex(int Value) {
    if (validIndex(Value)) FActionsIndex = Value;
}

std::uint32_t TuiActionsClass::GetTotalDelay() const {
    std::uint32_t total = 0;
    for (const TMACROKEY& a : FActionsList) {
        // Only delay actions add to the total.
        if (a.nKeyType == kActionDelay) total += actionValue(a);
    }
    return total;
}

int TuiActionsClass::trackPresses(std::vector<bool>& down,
                                  std::vector<std::uint16_t>& keyCodes) const {
    // One flag for every 16-bit code, so any value actionValue returns can index it.
    down.assign(65536, false);
    keyCodes.clear();
    int errors = 0;
    for (const TMACROKEY& a : FActionsList) {
        if (!isPressKind(a)) continue;
        const std::uint16_t c = actionValue(a);
        // nKeyState 1 is a press and any other value a release. A press of a code already down, or
        // a release of one already up, counts one error and leaves the flag as it was.
        if (a.nKeyState == 1) {
            if (down[c]) ++errors;
            else down[c] = true;
        } else {
            if (!down[c]) ++errors;
            else down[c] = false;
        }
        // Only keyboard keys are listed, each once and in first-seen order, for the left-pressed
        // check.
        if (a.nKeyType == kActionKey &&
            std::find(keyCodes.begin(), keyCodes.end(), c) == keyCodes.end()) {
            keyCodes.push_back(c);
        }
    }
    return errors;
}

int TuiActionsClass::CheckErrors() {
    std::vector<bool> down;
    std::vector<std::uint16_t> keyCodes;
    int errors = trackPresses(down, keyCodes);
    for (std::uint16_t c : keyCodes) {
        if (down[c]) ++errors;  // a key left pressed; buttons and media keys are not counted
    }
    if (FMacroClass) {
        TMACROKEYINFO rec{};
        if (FMacroClass->GetMacroKeyInfoByIndex(FMacroIndex, rec)) {
            // HaveErrors is 1 for any count above zero. Only the owner's stored record is updated,
            // and only if it could be read.
            rec.HaveErrors = errors > 0 ? 1 : 0;
            rec.ErrorCount = errors;
            FMacroClass->putMacroKeyInfo(FMacroIndex, rec);
        }
    }
    return errors;
}

void TuiActionsClass::RemoveErrors() {
    std::vector<bool> down;
    std::vector<std::uint16_t> keyCodes;
    trackPresses(down, keyCodes);
    for (std::uint16_t c : keyCodes) {
        if (!down[c]) continue;
        // For each key still down, the scan runs from the end and removes the last press of that
        // code.
        for (int i = GetCount() - 1; i >= 0; --i) {
            const TMACROKEY& a = FActionsList[i];
            if (isPressKind(a) && actionValue(a) == c && a.nKeyState == 1) {
                FActionsList.erase(FActionsList.begin() + i);
                break;
            }
        }
        down[c] = false;
    }
    // Removing actions can leave the current index past the end; it moves to the new last action,
    // or to -1.
    if (FActionsIndex >= GetCount()) FActionsIndex = GetCount() - 1;
    TMACROKEYINFO rec = GetMacroKeyInfo();
    // The error fields are cleared without a recount. The record goes straight to the owner, and
    // FORGMacroKeyInfo is not read back as SaveBack would do.
    rec.HaveErrors = 0;
    rec.ErrorCount = 0;
    storeInOwner(rec);
}

}  // namespace orn
