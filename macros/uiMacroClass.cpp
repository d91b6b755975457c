/*
 * Keeps one macro set's macros as an ordered vector of records, a current position and a single
 * action editor built from the record at that position. After every change to the list's order or
 * size, each record's nMacroIndex is set to its position. The editor is then either rebuilt, which
 * starts it fresh from the list and drops its clipboard, or retargeted, which keeps its actions
 * and clipboard but refreshes its position and its copy of the record. The editor writes its own
 * edits back into this list at its position, so the insert methods rebuild it afterwards from what
 * was written.
 */
#include "macros/uiMacroClass.h"

#include <algorithm>
#include <utility>

#include "common/records/WideText.h"

namespace orn {

namespace {
std::u16string nameOf(const TMACROKEYINFO& m) { return wideText(m.szMacroName); }

// The name as the record will hold it: at most 50 units, a split surrogate pair dropped.
std::u16string storedName(std::u16string_view name) {
    // Writing into a zeroed scratch record and reading it back gives exactly the cut that setWide
    // will later apply to the real record.
    TMACROKEYINFO probe{};
    setWide(probe.szMacroName, name);
    return nameOf(probe);
}
}  // namespace

TuiMacroClass::TuiMacroClass(const TMACROKEYINFOLIST& AMacroKeyInfoList) {
    SetMacroKeyInfoList(AMacroKeyInfoList);
}

void TuiMacroClass::SetMacroKeyInfoList(const TMACROKEYINFOLIST& AMacroKeyInfoList) {
    // A corrupt stored count larger than the record array reads only the array.
    const int n = std::min<int>(AMacroKeyInfoList.nMacroInfoCount, kMacrosPerList);
    SetMacroKeyInfoList(std::vector<TMACROKEYINFO>(AMacroKeyInfoList.MacroInfos,
                                                   AMacroKeyInfoList.MacroInfos + n));
}

void TuiMacroClass::SetMacroKeyInfoList(const std::vector<TMACROKEYINFO>& AMacroList) {
    FMacroKeyInfoList = AMacroList;
    FMacroListIndex = FMacroKeyInfoList.empty() ? -1 : 0;
}

void TuiMacroClass::GetMacroKeyInfoList(TMACROKEYINFOLIST& AMacroKeyInfoList) const {
    // Only the first n slots of the output are written; later slots keep whatever the caller had
    // there.
    const int n = std::min(MacroListCount(), kMacrosPerList);
    AMacroKeyInfoList.nMacroInfoCount = static_cast<Word>(n);
    std::copy_n(FMacroKeyInfoList.begin(), n, AMacroKeyInfoList.MacroInfos);
}

bool TuiMacroClass::GetMacroKeyInfoByIndex(int AIndex, TMACROKEYINFO& AMacroKeyInfo) const {
    if (!validIndex(AIndex)) return false;
    AMacroKeyInfo = FMacroKeyInfoList[AIndex];
    return true;
}

TMACROKEYINFO TuiMacroClass::GetCurrentMacroKeyItem() const {
    // Stays zeroed when no macro is current, since the failed lookup leaves it untouched.
    TMACROKEYINFO rec{};
    GetMacroKeyInfoByIndex(FMacroListIndex, rec);
    return rec;
}

bool TuiMacroClass::MacroExists(std::u16string_view AMacroName) const {
    return IndexOfMacroName(AMacroName) >= 0;
}

int TuiMacroClass::IndexOfMacroName(std::u16string_view AMacroName) const {
    // Exact comparison with the decoded stored name, first match wins; a name longer than a record
    // can hold never matches its own cut form.
    for (int i = 0; i < MacroListCount(); ++i) {
        if (nameOf(FMacroKeyInfoList[i]) == AMacroName) return i;
    }
    return -1;
}

bool TuiMacroClass::CreateNewMacro(std::u16string_view AMacroName) {
    // The stored (cut) name is what must be unique, and a 31st macro has no slot on the device.
    if (MacroExists(storedName(AMacroName)) || IsFull()) return false;
    TMACROKEYINFO rec{};
    setWide(rec.szMacroName, AMacroName);
    // Its number is its position at the end, e.g. 4 when four macros already exist.
    rec.nMacroIndex = static_cast<Word>(MacroListCount());
    FMacroKeyInfoList.push_back(rec);
    // The new macro becomes current; the rebuild gives it a fresh editor and drops the clipboard.
    FMacroListIndex = MacroListCount() - 1;
    renumber();
    RebuildCurrentMacroAction();
    return true;
}

void TuiMacroClass::DeleteMacro(int AIndex) {
    if (!validIndex(AIndex)) return;
    // E.g. macros A, B, C with C current at 2; deleting 0 leaves B, C, the index 2 is clamped to
    // 1, still C, and since 0 <= 2 the editor is rebuilt.
    const int before = FMacroListIndex;
    FMacroKeyInfoList.erase(FMacroKeyInfoList.begin() + AIndex);
    renumber();
    if (IsEmpty()) FMacroListIndex = -1;
    else if (FMacroListIndex >= MacroListCount()) FMacroListIndex = MacroListCount() - 1;
    // The index stays put, so when the deleted macro was at or before it, the current macro is
    // now another one: an editor left on the old position would write over it.
    if (AIndex <= before) RebuildCurrentMacroAction();
    else retargetEditor();
}

void TuiMacroClass::DeleteMacro(std::u16string_view AMacroName) {
    // An unknown name gives -1, which the index check turns into a no-op.
    DeleteMacro(IndexOfMacroName(AMacroName));
}

void TuiMacroClass::ReNameMacro(std::u16string_view AMacroName, int AIndex) {
    if (!validIndex(AIndex)) return;
    // This overload does not check uniqueness; the name is cut to what the record holds.
    setWide(FMacroKeyInfoList[AIndex].szMacroName, AMacroName);
    retargetEditor();
}

bool TuiMacroClass::ReNameMacro(std::u16string_view AOldMacroName,
                                std::u16string_view ANewMacroName) {
    // Checked on the cut name, so renaming a macro to its own name returns false.
    if (MacroExists(storedName(ANewMacroName))) return false;
    const int i = IndexOfMacroName(AOldMacroName);
    if (i < 0) return false;
    ReNameMacro(ANewMacroName, i);
    return true;
}

void TuiMacroClass::MoveUpMacro(int AIndex) {
    // Range 1..count-1: the first macro cannot move up.
    if (AIndex < 1 || AIndex >= MacroListCount()) return;
    std::swap(FMacroKeyInfoList[AIndex], FMacroKeyInfoList[AIndex - 1]);
    // The index follows whichever of the two swapped macros was current: current 3, move 3 up
    // gives 2; current 2, move 3 up gives 3.
    if (FMacroListIndex == AIndex) FMacroListIndex = AIndex - 1;
    else if (FMacroListIndex == AIndex - 1) FMacroListIndex = AIndex;
    renumber();
    // Retarget rather than rebuild: the current macro is the same one, so its clipboard survives.
    retargetEditor();
}

void TuiMacroClass::MoveDownMacro(int AIndex) {
    // Range 0..count-2: the last macro cannot move down.
    if (AIndex < 0 || AIndex >= MacroListCount() - 1) return;
    std::swap(FMacroKeyInfoList[AIndex], FMacroKeyInfoList[AIndex + 1]);
    if (FMacroListIndex == AIndex) FMacroListIndex = AIndex + 1;
    else if (FMacroListIndex == AIndex + 1) FMacroListIndex = AIndex;
    renumber();
    retargetEditor();
}

void TuiMacroClass::InsertMacro(const TMACROKEYINFO& AMacroKeyInfo, int AIndex) {
    // Actions go only into the current macro, through its editor; without one nothing happens.
    if (!FCurrentMacroAction || !validIndex(FMacroListIndex)) return;
    // The record's own count is clamped so a corrupt value cannot read past MacroList.
    const int n = std::clamp<Integer>(AMacroKeyInfo.MacroListCount, 0, kMacroActionsMax);
    // Position AIndex+i keeps the block in order: three actions at 2 land at 2, 3 and 4.
    for (int i = 0; i < n; ++i) FCurrentMacroAction->InsertAction(AMacroKeyInfo.MacroList[i], AIndex + i);
    // The new editor reads the list, where each insert was already written back.
    RebuildCurrentMacroAction();
}

void TuiMacroClass::InsertMacroAfter(const TMACROKEYINFO& AMacroKeyInfo, int AIndex) {
    if (!FCurrentMacroAction || !validIndex(FMacroListIndex)) return;
    // An empty macro has no selected action (-1); the block is appended to it.
    if (FCurrentMacroAction->IsEmpty()) AIndex = 0;
    const int n = std::clamp<Integer>(AMacroKeyInfo.MacroListCount, 0, kMacroActionsMax);
    for (int i = 0; i < n; ++i) FCurrentMacroAction->InsertActionAfter(AMacroKeyInfo.MacroList[i], AIndex + i);
    RebuildCurrentMacroAction();
}

void TuiMacroClass::SaveBackCurrentMacroKeyInfo(const TMACROKEYINFO& AMacroKeyInfo) {
    if (!validIndex(FMacroListIndex)) return;
    // The record is stored as given, nMacroIndex included; nothing is renumbered.
    FMacroKeyInfoList[FMacroListIndex] = AMacroKeyInfo;
    RebuildCurrentMacroAction();
}

void TuiMacroClass::SetMacroListIndex(int Value) {
    // A valid index, even the current one, rebuilds the editor and so drops its clipboard.
    if (!validIndex(Value)) return;
    FMacroListIndex = Value;
    RebuildCurrentMacroAction();
}

void TuiMacroClass::SetMacroLoopValue(int AIndex, int ALoopRunWhenPressed, int ALoopValue) {
    if (!validIndex(AIndex)) return;
    // Narrowed to the record's field types; larger values are cut, not rejected.
    FMacroKeyInfoList[AIndex].nLoopRunWhenPressed = static_cast<Byte>(ALoopRunWhenPressed);
    FMacroKeyInfoList[AIndex].nLoopCount = static_cast<Word>(ALoopValue);
    // Rebuilding refreshes the editor's copy of the record, so its next write-back cannot restore
    // the old values.
    RebuildCurrentMacroAction();
}

void TuiMacroClass::SetMacroAutoDelay(int AIndex, int AAutoDelayValue) {
    if (!validIndex(AIndex)) return;
    FMacroKeyInfoList[AIndex].nAutoAddDelay = static_cast<Word>(AAutoDelayValue);
    RebuildCurrentMacroAction();
}

void TuiMacroClass::CheckAllErrors() {
    for (int i = 0; i < MacroListCount(); ++i) {
        // A throwaway editor per macro stores that macro's error count in this list; the current
        // editor keeps its own copy.
        TuiActionsClass(FMacroKeyInfoList[i], this, i).CheckErrors();
    }
}

void TuiMacroClass::RebuildCurrentMacroAction() {
    if (validIndex(FMacroListIndex)) {
        FCurrentMacroAction = std::make_unique<TuiActionsClass>(FMacroKeyInfoList[FMacroListIndex],
                                                                this, FMacroListIndex);
    } else {
        FCurrentMacroAction.reset();
    }
}

void TuiMacroClass::putMacroKeyInfo(int AIndex, const TMACROKEYINFO& rec) {
    // The editor's write-back goes through here; a position outside the list is ignored.
    if (validIndex(AIndex)) FMacroKeyInfoList[AIndex] = rec;
}

void TuiMacroClass::renumber() {
    for (int i = 0; i < MacroListCount(); ++i) FMacroKeyInfoList[i].nMacroIndex = static_cast<Word>(i);
}

void TuiMacroClass::retargetEditor() {
    if (!FCurrentMacroAction) return;
    if (!validIndex(FMacroListIndex)) {
        FCurrentMacroAction.reset();
        return;
    }
    // Same macro, new position: its actions are already in the list; take the record's new
    // number and name so the next write-back does not restore the old ones.
    FCurrentMacroAction->FMacroIndex = FMacroListIndex;
    FCurrentMacroAction->FORGMacroKeyInfo = FMacroKeyInfoList[FMacroListIndex];
}

}  // namespace orn
