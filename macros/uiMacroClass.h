// The ordered macro list of one macro set, with a current macro and its action editor.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/records/Records.h"
#include "macros/uiActionsClass.h"

namespace orn {

constexpr Cardinal kValidMacroVersion = 259;

class TuiMacroClass {
public:
    TuiMacroClass() = default;                                   // Create
    explicit TuiMacroClass(const TMACROKEYINFOLIST& AMacroKeyInfoList);  // CtlCreate
    TuiMacroClass(const TuiMacroClass&) = delete;
    TuiMacroClass& operator=(const TuiMacroClass&) = delete;

    // Replace the list; the first macro becomes current. The editor is not rebuilt: call
    // RebuildCurrentMacroAction (or SetMacroListIndex) before editing.
    void SetMacroKeyInfoList(const TMACROKEYINFOLIST& AMacroKeyInfoList);
    void SetMacroKeyInfoList(const std::vector<TMACROKEYINFO>& AMacroList);
    void GetMacroKeyInfoList(TMACROKEYINFOLIST& AMacroKeyInfoList) const;
    bool GetMacroKeyInfoByIndex(int AIndex, TMACROKEYINFO& AMacroKeyInfo) const;
    TMACROKEYINFO GetCurrentMacroKeyItem() const;

    bool MacroExists(std::u16string_view AMacroName) const;
    int IndexOfMacroName(std::u16string_view AMacroName) const;

    // False when the name is taken or the list already holds 30 macros.
    bool CreateNewMacro(std::u16string_view AMacroName);
    void DeleteMacro(int AIndex);
    void DeleteMacro(std::u16string_view AMacroName);
    void ReNameMacro(std::u16string_view AMacroName, int AIndex);
    bool ReNameMacro(std::u16string_view AOldMacroName, std::u16string_view ANewMacroName);
    void MoveUpMacro(int AIndex);
    void MoveDownMacro(int AIndex);
    void InsertMacro(const TMACROKEYINFO& AMacroKeyInfo, int AIndex);
    void InsertMacroAfter(const TMACROKEYINFO& AMacroKeyInfo, int AIndex);
    void SaveBackCurrentMacroKeyInfo(const TMACROKEYINFO& AMacroKeyInfo);
    void SetMacroListIndex(int Value);
    void SetMacroLoopValue(int AIndex, int ALoopRunWhenPressed, int ALoopValue);
    void SetMacroAutoDelay(int AIndex, int AAutoDelayValue);
    void CheckAllErrors();

    // A new editor for the current macro, or none when no macro is current. Drops the clipboard.
    void RebuildCurrentMacroAction();

    int MacroListIndex() const { return FMacroListIndex; }
    int MacroListCount() const { return static_cast<int>(FMacroKeyInfoList.size()); }
    bool IsFull() const { return MacroListCount() >= FMaxMacroListCount; }
    bool IsEmpty() const { return FMacroKeyInfoList.empty(); }
    TMACROKEYINFO CurrentMacroKeyInfo() const { return GetCurrentMacroKeyItem(); }
    // The editor of the current macro; null when no macro is current. Replaced by every rebuild,
    // so fetch it again after any operation on this list.
    TuiActionsClass* CurrentMacroAction() const { return FCurrentMacroAction.get(); }
    const std::vector<TMACROKEYINFO>& MacroKeyInfoList() const { return FMacroKeyInfoList; }

    // Single-macro files (.macro, one 896-byte record).
    static TMACROKEYINFO LoadMacroFromFile(const std::filesystem::path& AMacroFile);
    static bool IsValidMacroVersion(const TMACROKEYINFO& AMacroKeyInfo) {
        return AMacroKeyInfo.Version == kValidMacroVersion;
    }
    // Writes each macro to "<name>.macro" in AMacroPath (created when missing) and returns the
    // files written. A name that cannot be a file in that folder is skipped (see macroFileName).
    static std::vector<std::filesystem::path> SaveMacroKeyInfoListToMacroFiles(
        const TMACROKEYINFOLIST& AMacroKeyInfoList, const std::filesystem::path& AMacroPath);

private:
    friend class TuiActionsClass;
    bool validIndex(int i) const { return i >= 0 && i < MacroListCount(); }
    void putMacroKeyInfo(int AIndex, const TMACROKEYINFO& rec);
    void renumber();
    // Points the editor at the current position again after the list moved around it, keeping
    // its clipboard.
    void retargetEditor();

    std::vector<TMACROKEYINFO> FMacroKeyInfoList;
    int FMacroListIndex = -1;
    int FMaxMacroListCount = kMacrosPerList;
    std::unique_ptr<TuiActionsClass> FCurrentMacroAction;
};

}  // namespace orn
