// The macro database: the named macro sets of MacroSet.MSDB, the current set and the macro list
// that edits it.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "macros/MacroSetDb.h"
#include "macros/uiMacroClass.h"

namespace orn {

class TuiMacroSetClass {
public:
    TuiMacroSetClass();  // Create
    TuiMacroSetClass(const TuiMacroSetClass&) = delete;
    TuiMacroSetClass& operator=(const TuiMacroSetClass&) = delete;

    // Reads the database. A missing file is created at once as 584644 zero bytes. A shorter file,
    // or one whose stored count exceeds what the records hold, is ignored for this run (the sets
    // start empty; IgnoredFileProblem says why) and kept as a backup copy by the next save
    // (KeptCopy names it). Throws StorageError when the file cannot be read or created.
    void LoadMacrosetDB(const std::filesystem::path& ABaseMacrosetDBFile);
    // Writes the whole image atomically. Throws StorageError.
    void SaveMacroSetDB();
    void SaveBackMacroSetListToDB();
    void SaveBackCurrentMacroClassDataToCurrentMacroList();

    bool MacroSetExist(std::u16string_view AMacroSetName) const;
    int IndexOfMacroSetName(std::u16string_view AMacroSetName) const;
    // False, without a change, for a 22nd set or a name longer than 30 units; false after
    // switching to it when the name exists.
    bool CreateNewMacroSet(std::u16string_view AMacroSetName);
    void DeleteMacroSet(std::u16string_view AMacroSetName);
    void DeleteMacroSet(int AIndex);
    bool ReNameMacroSet(std::u16string_view AOldMacroSetName, std::u16string_view ANewMacroSetName);
    void SwitchToMacroSet(std::u16string_view AMacroSetName);
    void SwitchToMacroSet(int AIndex);

    std::vector<std::u16string> GetMacroSetListNames() const;
    std::vector<std::u16string> GetMacroListNamesByMacroSetName(std::u16string_view AMacroSetName) const;
    // Nothing for a position outside the list.
    std::optional<std::vector<std::u16string>> GetMacroListNamesByMacroSetIndex(int AMacroSetIndex) const;
    int GetMacroSetCount() const { return static_cast<int>(FMacroSetList.size()); }

    bool CreateNewMacro(std::u16string_view AMacroName);
    void DeleteMacro(std::u16string_view AMacroName);
    void DeleteMacro(int AIndex);
    bool ReNameMacro(std::u16string_view AOldMacroName, std::u16string_view ANewMacroName);

    int MacroSetCount() const { return GetMacroSetCount(); }
    const std::vector<TuiMacroListOfMacroSet>& MacroSetList() const { return FMacroSetList; }
    const std::filesystem::path& MacroSetBaseDir() const { return FBaseDirectory; }
    const std::u16string& CurrentMacroSetName() const { return FCurrentMacrosetName; }
    int CurrentMacroSetIndex() const { return FCurrentMacroSetIndex; }
    const std::vector<TMACROKEYINFO>& CurrentMacroKeyInfoList() const { return FCurrentMacroKeyInfoList; }
    TuiMacroClass& CurrentMacroClass() { return *FCurrentMacroClass; }
    const TuiMacroClass& CurrentMacroClass() const { return *FCurrentMacroClass; }
    const std::filesystem::path& MacroSetDBFile() const { return FBaseMacrosetDBFile; }
    const TuiMacroSetDb& MacroSetDB() const { return image(); }
    // Why the loaded file was ignored; empty when it was used.
    const std::string& IgnoredFileProblem() const { return FIgnoredFileProblem; }
    // Where the ignored file was kept by the last save; empty before.
    const std::filesystem::path& KeptCopy() const { return FKeptCopy; }

private:
    bool validSet(int i) const { return i >= 0 && i < GetMacroSetCount(); }
    void keepShortFile();
    // The empty image is made only when wanted: a load replaces it, and it is large.
    TuiMacroSetDb& image() const;

    std::filesystem::path FBaseMacrosetDBFile;
    std::filesystem::path FBaseDirectory;
    mutable std::unique_ptr<TuiMacroSetDb> FMacroSetDB;
    std::vector<TuiMacroListOfMacroSet> FMacroSetList;
    // No set is current until one is switched to, so that an edit made before cannot be folded
    // into whichever set happens to be first.
    int FCurrentMacroSetIndex = -1;
    std::u16string FCurrentMacrosetName;
    std::vector<TMACROKEYINFO> FCurrentMacroKeyInfoList;
    std::unique_ptr<TuiMacroClass> FCurrentMacroClass;
    // Set when the loaded file was too short to use; the next save keeps a copy of it first.
    bool FShortFileIgnored = false;
    std::string FIgnoredFileProblem;
    std::filesystem::path FKeptCopy;
};

}  // namespace orn
