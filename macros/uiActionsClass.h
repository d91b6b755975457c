// The action editor of one macro. Every edit is written back at once into the owning macro
// list (TuiMacroClass) at the macro's position.
#pragma once

#include <cstdint>
#include <vector>

#include "common/records/DeviceVocabulary.h"  // the action kinds
#include "common/records/Records.h"

namespace orn {

class TuiMacroClass;

// Second value byte x 256 + first value byte: the press code of a key, button or media key,
// the milliseconds of a delay.
inline std::uint16_t actionValue(const TMACROKEY& a) {
    return static_cast<std::uint16_t>(a.VALUE2 * 256 + a.VALUE1);
}

class TuiActionsClass {
public:
    // Create: an empty editor that belongs to no list.
    TuiActionsClass() = default;
    // CtrlCreate: the record's actions become the list; nothing is written back. A count past
    // 128 (a corrupt record) is read as 128, a negative one as 0.
    TuiActionsClass(const TMACROKEYINFO& AMacroKeyInfo, TuiMacroClass* AMacroClass, int AMacroIndex);

    TMACROKEYINFO GetMacroKeyInfo() const;
    void SetMacroKeyInfo(const TMACROKEYINFO& AMacroKeyInfo);
    void SaveBack();

    void InsertAction(const TMACROKEY& AAction, int AIndex);
    void InsertActionAfter(const TMACROKEY& AAction, int AIndex);
    void DeleteAction(int AIndex);
    void MoveUpAction(int AIndex);
    void MoveDownAction(int AIndex);
    void CopyAction(int AIndex);
    void CutAction(int AIndex);
    void PasteAction(int AIndex);
    int GetDelayValue(int AIndex) const;
    void SetDelayValue(int AIndex, int ADelay);

    // Counts mismatched presses and releases and stores the result in the owner's record (the
    // editor's own copy keeps its old error fields). Returns the count.
    int CheckErrors();
    // Deletes the last press of every key left pressed and stores the remaining actions with the
    // error fields cleared.
    void RemoveErrors();

    int ActionIndex() const { return FActionsIndex; }
    void SetActionIndex(int Value);
    int GetCount() const { return static_cast<int>(FActionsList.size()); }
    int MacroListCount() const { return GetCount(); }
    bool GetIsActionsFull() const { return GetCount() >= FMaxActionsCount; }
    bool IsFull() const { return GetIsActionsFull(); }
    bool GetIsActionsEmpty() const { return FActionsList.empty(); }
    bool IsEmpty() const { return GetIsActionsEmpty(); }
    std::uint32_t GetTotalDelay() const;
    std::uint32_t TotalDelay() const { return GetTotalDelay(); }

    const std::vector<TMACROKEY>& Actions() const { return FActionsList; }
    const TMACROKEYINFO& OriginalMacroKeyInfo() const { return FORGMacroKeyInfo; }
    int MacroIndex() const { return FMacroIndex; }
    bool HasClipboard() const { return !FSavedActionsList.empty(); }
    bool CutOperationFlag() const { return FCutOperationFlag; }

private:
    friend class TuiMacroClass;
    bool validIndex(int i) const { return i >= 0 && i < GetCount(); }
    void takeActions(const TMACROKEYINFO& rec);
    // Steps shared by the check and the removal: the press states after the last action and the
    // key codes in order of appearance. Returns the number of mismatches found on the way.
    int trackPresses(std::vector<bool>& down, std::vector<std::uint16_t>& keyCodes) const;
    void storeInOwner(const TMACROKEYINFO& rec);

    TMACROKEYINFO FORGMacroKeyInfo{};
    std::vector<TMACROKEY> FActionsList;
    int FActionsIndex = -1;
    int FMaxActionsCount = kMacroActionsMax;
    TuiMacroClass* FMacroClass = nullptr;  // not owned
    int FMacroIndex = -1;
    bool FCutOperationFlag = false;
    std::vector<TMACROKEY> FSavedActionsList;  // the clipboard: 0 or 1 action
};

}  // namespace orn
