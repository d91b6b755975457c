/*
 * Holds the macro database as one fixed-size image read and written whole, a working vector of its
 * macro sets, and a TuiMacroClass loaded with the current set's macros. Loading copies the image's
 * sets into the vector and leaves no set current; switching copies one set's macros into the macro
 * list and rebuilds its editor. The macro edits offered here fold the macro list back into the
 * current set's record at once; SaveMacroSetDB then copies the sets into the image and writes it.
 * A file that cannot be used is ignored on load and copied to a backup before the first save
 * overwrites it.
 */
#include "macros/uiMacroSetClass.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <system_error>

#include "common/records/WideText.h"
#include "common/storage/AtomicFile.h"
#include "common/storage/StorageError.h"

namespace orn {

namespace {
std::span<const std::uint8_t> bytesOf(const TuiMacroSetDb& db) {
    // The image's raw bytes, exactly as they go to the file.
    return {reinterpret_cast<const std::uint8_t*>(&db), sizeof db};
}

[[noreturn]] void failOn(const std::filesystem::path& file, const std::string& what) {
    throw StorageError("macro database \"" + file.string() + "\": " + what);
}
}  // namespace

// No image is made here; image() creates it on first use.
TuiMacroSetClass::TuiMacroSetClass() : FCurrentMacroClass(std::make_unique<TuiMacroClass>()) {}

TuiMacroSetDb& TuiMacroSetClass::image() const {
    // Value-initialized, so an image made on demand is all zeros; the member is mutable so const
    // accessors can create it.
    if (!FMacroSetDB) FMacroSetDB = std::make_unique<TuiMacroSetDb>();
    return *FMacroSetDB;
}

void TuiMacroSetClass::LoadMacrosetDB(const std::filesystem::path& ABaseMacrosetDBFile) {
    std::error_code ec;
    // A failed existence check throws rather than counting as missing, which would overwrite the
    // file with an empty database.
    const bool exists = std::filesystem::exists(ABaseMacrosetDBFile, ec);
    if (ec) failOn(ABaseMacrosetDBFile, ec.message());
    bool shortFile = false;
    std::string problem;
    if (exists) {
        // Only the image is used, so a longer file is not read past it. It is read straight into
        // a fresh image: the image is large, and a copy of it is not free.
        auto loaded = std::make_unique_for_overwrite<TuiMacroSetDb>();
        const auto into = std::span(reinterpret_cast<std::uint8_t*>(loaded.get()), kMacroSetDbSize);
        // A shorter read leaves the uninitialized image unused.
        if (readFileInto(ABaseMacrosetDBFile, into) != kMacroSetDbSize) {
            problem = "the file is shorter than a macro database";
        } else if (auto bad = macroSetDbProblem(*loaded)) {
            problem = *bad;
        } else {
            FMacroSetDB = std::move(loaded);
        }
        // A file that cannot be used is set aside whole: the image stays as it was.
        shortFile = !problem.empty();
    } else {
        auto empty = std::make_unique<TuiMacroSetDb>();
        // Written before it is adopted, so a write that throws leaves this object as it was.
        writeFileAtomically(ABaseMacrosetDBFile, bytesOf(*empty));
        FMacroSetDB = std::move(empty);
    }
    FBaseMacrosetDBFile = ABaseMacrosetDBFile;
    FShortFileIgnored = shortFile;
    FIgnoredFileProblem = problem;
    // A copy kept for an earlier file no longer applies.
    FKeptCopy.clear();
    const TuiMacroSetDb& db = image();
    FMacroSetList.assign(db.MacroSetArrays, db.MacroSetArrays + db.MacroSetArrayCount);
    // The sets were replaced; no old set stays current.
    SwitchToMacroSet(-1);
}

void TuiMacroSetClass::keepShortFile() {
    std::error_code ec;
    // Nothing to keep when the file is gone or its existence cannot be checked.
    if (!std::filesystem::exists(FBaseMacrosetDBFile, ec)) return;
    const std::filesystem::path dir = FBaseMacrosetDBFile.parent_path();
    const std::string base = FBaseMacrosetDBFile.filename().string();
    // The first free name wins: MacroSet.MSDB.bak, then MacroSet.MSDB.1.bak up to .999.bak;
    // copy_file with no options never overwrites an existing copy.
    for (int n = 0; n < 1000; ++n) {
        const std::filesystem::path backup =
            dir / (n == 0 ? base + ".bak" : base + "." + std::to_string(n) + ".bak");
        if (std::filesystem::exists(backup, ec)) continue;
        std::filesystem::copy_file(FBaseMacrosetDBFile, backup, std::filesystem::copy_options::none, ec);
        if (ec) failOn(FBaseMacrosetDBFile, "cannot keep a copy of the unusable file as \"" +
                                                backup.string() + "\": " + ec.message());
        // Recorded only after the copy succeeded.
        FKeptCopy = backup;
        return;
    }
    failOn(FBaseMacrosetDBFile, "no free name for a copy of the unusable file");
}

void TuiMacroSetClass::SaveMacroSetDB() {
    if (FBaseMacrosetDBFile.empty()) throw StorageError("no macro database file has been loaded");
    // Only the set list reaches the image; edits made directly on CurrentMacroClass() get there
    // only after SaveBackCurrentMacroClassDataToCurrentMacroList.
    SaveBackMacroSetListToDB();
    // The backup comes before the write that replaces the unusable file; keepShortFile throws on
    // failure, so the flag stays set, the file stays unwritten, and the next save tries again.
    if (FShortFileIgnored) {
        keepShortFile();
        FShortFileIgnored = false;
    }
    writeFileIfChanged(FBaseMacrosetDBFile, bytesOf(image()));  // every apply saves
}

void TuiMacroSetClass::SaveBackMacroSetListToDB() {
    // Checked before anything is copied, so a refusal leaves the image untouched.
    if (GetMacroSetCount() > kMacroSetsMax) {
        failOn(FBaseMacrosetDBFile, std::to_string(GetMacroSetCount()) + " macro sets, at most " +
                                        std::to_string(kMacroSetsMax) + " fit");
    }
    TuiMacroSetDb& db = image();
    db.MacroSetArrayCount = static_cast<Word>(GetMacroSetCount());
    // Only the first count slots are written; records of removed sets stay in the image past the
    // stored count.
    std::copy(FMacroSetList.begin(), FMacroSetList.end(), db.MacroSetArrays);
}

void TuiMacroSetClass::SaveBackCurrentMacroClassDataToCurrentMacroList() {
    // Copied even when no set is current, so the cached list always mirrors the macro class.
    FCurrentMacroKeyInfoList = FCurrentMacroClass->MacroKeyInfoList();
    if (!validSet(FCurrentMacroSetIndex)) return;
    TuiMacroListOfMacroSet& set = FMacroSetList[FCurrentMacroSetIndex];
    // More macros than a set record holds are cut; slots past the new count keep their old
    // records.
    const int n = std::min<int>(static_cast<int>(FCurrentMacroKeyInfoList.size()), kMacrosPerList);
    set.MacroArrayCount = static_cast<Word>(n);
    std::copy_n(FCurrentMacroKeyInfoList.begin(), n, set.MacroArrays);
}

bool TuiMacroSetClass::MacroSetExist(std::u16string_view AMacroSetName) const {
    return IndexOfMacroSetName(AMacroSetName) >= 0;
}

int TuiMacroSetClass::IndexOfMacroSetName(std::u16string_view AMacroSetName) const {
    for (int i = 0; i < GetMacroSetCount(); ++i) {
        // Compared with sameMacroSetName; the first match wins.
        if (sameMacroSetName(macroSetName(FMacroSetList[i]), AMacroSetName)) return i;
    }
    return -1;
}

bool TuiMacroSetClass::CreateNewMacroSet(std::u16string_view AMacroSetName) {
    const int existing = IndexOfMacroSetName(AMacroSetName);
    if (existing >= 0) {
        SwitchToMacroSet(existing);
        return false;
    }
    // The file has room for neither.
    if (GetMacroSetCount() >= kMacroSetsMax || AMacroSetName.size() > kSetRecordNameUnits) return false;
    // The new record starts zeroed on the heap and is copied into the list.
    auto set = std::make_unique<TuiMacroListOfMacroSet>();
    setMacroSetName(*set, AMacroSetName);
    FMacroSetList.push_back(*set);
    // The new set's empty list leaves the macro class with no current macro and no editor.
    SwitchToMacroSet(GetMacroSetCount() - 1);
    return true;
}

void TuiMacroSetClass::DeleteMacroSet(std::u16string_view AMacroSetName) {
    DeleteMacroSet(IndexOfMacroSetName(AMacroSetName));
}

void TuiMacroSetClass::DeleteMacroSet(int AIndex) {
    if (!validSet(AIndex)) return;
    FMacroSetList.erase(FMacroSetList.begin() + AIndex);
    // The set before the deleted one becomes current, or the new first: deleting 0 of three makes
    // the former 1 current at 0, and with 0 current deleting 2 makes 1 current; its macros are
    // reloaded from its record.
    if (FMacroSetList.empty()) SwitchToMacroSet(-1);
    else SwitchToMacroSet(AIndex > 0 ? AIndex - 1 : 0);
}

bool TuiMacroSetClass::ReNameMacroSet(std::u16string_view AOldMacroSetName,
                                      std::u16string_view ANewMacroSetName) {
    const int i = IndexOfMacroSetName(AOldMacroSetName);
    // A name matching any set, the renamed one included, is refused, as is one too long for the
    // record.
    if (i < 0 || MacroSetExist(ANewMacroSetName) || ANewMacroSetName.size() > kSetRecordNameUnits) {
        return false;
    }
    setMacroSetName(FMacroSetList[i], ANewMacroSetName);
    // Keeps the cached current name in step with the record.
    if (i == FCurrentMacroSetIndex) FCurrentMacrosetName = macroSetName(FMacroSetList[i]);
    return true;
}

void TuiMacroSetClass::SwitchToMacroSet(std::u16string_view AMacroSetName) {
    const int i = IndexOfMacroSetName(AMacroSetName);
    // An unknown name leaves the current set as it is.
    if (i >= 0) SwitchToMacroSet(i);
}

void TuiMacroSetClass::SwitchToMacroSet(int AIndex) {
    if (AIndex == -1) {
        FCurrentMacroSetIndex = -1;
        FCurrentMacrosetName.clear();
        FCurrentMacroKeyInfoList.clear();
        // The editor must not keep the macros of a set that is no longer current.
        FCurrentMacroClass->SetMacroKeyInfoList(FCurrentMacroKeyInfoList);
        FCurrentMacroClass->RebuildCurrentMacroAction();
        return;
    }
    // Other out-of-range positions change nothing.
    if (!validSet(AIndex)) return;
    const TuiMacroListOfMacroSet& set = FMacroSetList[AIndex];
    FCurrentMacrosetName = macroSetName(set);
    FCurrentMacroSetIndex = AIndex;
    // A record count past the array takes only the array.
    const int n = std::min<int>(set.MacroArrayCount, kMacrosPerList);
    FCurrentMacroKeyInfoList.assign(set.MacroArrays, set.MacroArrays + n);
    FCurrentMacroClass->SetMacroKeyInfoList(FCurrentMacroKeyInfoList);
    // SetMacroKeyInfoList does not touch the old editor, so this rebuild gives one for the new
    // set's first macro.
    FCurrentMacroClass->RebuildCurrentMacroAction();
}

std::vector<std::u16string> TuiMacroSetClass::GetMacroSetListNames() const {
    std::vector<std::u16string> names;
    for (const TuiMacroListOfMacroSet& set : FMacroSetList) names.push_back(macroSetName(set));
    return names;
}

std::vector<std::u16string> TuiMacroSetClass::GetMacroListNamesByMacroSetName(
    std::u16string_view AMacroSetName) const {
    // An unknown name gives an empty list, the same as a set with no macros.
    return GetMacroListNamesByMacroSetIndex(IndexOfMacroSetName(AMacroSetName))
        .value_or(std::vector<std::u16string>{});
}

std::optional<std::vector<std::u16string>> TuiMacroSetClass::GetMacroListNamesByMacroSetIndex(
    int AMacroSetIndex) const {
    if (!validSet(AMacroSetIndex)) return std::nullopt;
    const TuiMacroListOfMacroSet& set = FMacroSetList[AMacroSetIndex];
    std::vector<std::u16string> names;
    const int n = std::min<int>(set.MacroArrayCount, kMacrosPerList);
    for (int i = 0; i < n; ++i) names.push_back(wideText(set.MacroArrays[i].szMacroName));
    return names;
}

bool TuiMacroSetClass::CreateNewMacro(std::u16string_view AMacroName) {
    // Folded back whether or not the macro was created; a refusal just copies the unchanged list.
    const bool created = FCurrentMacroClass->CreateNewMacro(AMacroName);
    SaveBackCurrentMacroClassDataToCurrentMacroList();
    return created;
}

void TuiMacroSetClass::DeleteMacro(std::u16string_view AMacroName) {
    // An unknown name deletes nothing; the unchanged list is still folded back.
    FCurrentMacroClass->DeleteMacro(AMacroName);
    SaveBackCurrentMacroClassDataToCurrentMacroList();
}

void TuiMacroSetClass::DeleteMacro(int AIndex) {
    FCurrentMacroClass->DeleteMacro(AIndex);
    SaveBackCurrentMacroClassDataToCurrentMacroList();
}

bool TuiMacroSetClass::ReNameMacro(std::u16string_view AOldMacroName,
                                   std::u16string_view ANewMacroName) {
    const bool renamed = FCurrentMacroClass->ReNameMacro(AOldMacroName, ANewMacroName);
    SaveBackCurrentMacroClassDataToCurrentMacroList();
    return renamed;
}

}  // namespace orn
