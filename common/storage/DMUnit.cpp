/*
 * The profile manager keeps ten components, each a byte stream bound to one stored record, and
 * moves data between those streams, the typed records in its fields and the shared store. The
 * constructor fills in every missing option, gives all components the same store, installs their
 * factory-default callbacks and then runs DataModuleCreate. DataModuleCreate reads config.ini,
 * loads the settings group, then the all-settings record, then the five game slots (registry or
 * file), then the changed marks, and finally selects the stored current game. Afterwards
 * WriteRecord and ReadRecord copy between a record and its stream, while Load and Save move
 * streams to and from the store. FProfileChanged mirrors a per-slot byte value in the store that
 * other programs also read and write.
 */
#include "common/storage/DMUnit.h"

#include <algorithm>
#include <cstring>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <system_error>

#include "common/records/ProfileValidation.h"
#include "common/records/WideText.h"
#include "common/storage/AtomicFile.h"
#include "common/storage/FactoryDefaults.h"
#include "common/storage/IniFile.h"
#include "common/storage/Paths.h"
#include "common/storage/StorageError.h"
#include "common/storage/VendorCollection.h"

namespace orn {

namespace fs = std::filesystem;

namespace {
// An empty string becomes "/", "/a" becomes "/a/", and "/a/" is left as it is.
std::string withSeparator(std::string s) {
    if (s.empty() || s.back() != '/') s += '/';
    return s;
}

std::unique_ptr<TMouseProfileInfo> zeroProfile() { return std::make_unique<TMouseProfileInfo>(); }

// A file name that names a file in its folder, not a path.
bool plainFileName(const std::string& name) {
    // Any '/' is refused, so "a/b.gpf" and "../x" fail while "Profile1.gpf" passes.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// Trailing slashes are stripped except on the root ("/a//" gives "/a", "/" stays), then links and
// ".." are resolved with weakly_canonical, which tolerates missing trailing parts; on error only a
// lexical normalisation is done.
fs::path resolved(const std::string& folder) {
    std::string f = folder;
    while (f.size() > 1 && f.back() == '/') f.pop_back();
    std::error_code ec;
    fs::path p = fs::weakly_canonical(f, ec);
    return ec ? fs::path(f).lexically_normal() : p;
}

// Whether `folder` is `base` or lies below it, after links and ".." are resolved.
bool insideFolder(const std::string& folder, const std::string& base) {
    // A relative or empty folder is never inside, so such a stored FilePath always falls back to
    // the profile folder in usableFilePlace.
    if (folder.empty() || folder.front() != '/') return false;
    const fs::path f = resolved(folder), b = resolved(base);
    // Compares path elements: the folder is inside when all of base's elements match its start,
    // e.g. base /h/Docs/Profile with /h/Docs/Profile/x gives true, with /h/Docs/Prof gives false,
    // since a shorter folder leaves base unmatched.
    auto [bi, fi] = std::mismatch(b.begin(), b.end(), f.begin(), f.end());
    return bi == b.end();
}
}  // namespace

TDM::TDM(TDMOptions options)
    : store_(std::move(options.store)),
      configFile_(std::move(options.configFile)),
      documentsFolder_(std::move(options.documentsFolder)),
      languageId_(std::move(options.systemLanguageId)),
      now_(std::move(options.now)),
      warn_(std::move(options.warn)) {
    // An empty configFile means config.ini beside the installation; a folder given instead of a
    // file has config.ini appended.
    if (configFile_.empty()) configFile_ = installationFile("config.ini");
    std::error_code ec;
    if (fs::is_directory(configFile_, ec)) configFile_ /= "config.ini";
    if (documentsFolder_.empty()) documentsFolder_ = documentsFolder();
    if (languageId_.empty()) languageId_ = GetSystemDefaultLangID();
    if (!now_) now_ = NowAsDateTime;
    if (!warn_) warn_ = [](const std::string& text) { std::cerr << "warning: " << text << "\n"; };
    // The store is shared by pointer, so every component below reads and writes the same database.
    if (!store_)
        store_ = std::make_shared<RegistryStore>(options.registryFile.empty() ? RegistryStore::defaultPath()
                                                                               : options.registryFile);

    TuiProfile* games[kProfileSlots] = {&uiProfileGame1, &uiProfileGame2, &uiProfileGame3, &uiProfileGame4,
                                        &uiProfileGame5};
    for (TuiProfile* c : {&uiProfileSettingGroup, &uiProfileAllSettingInfo, &uiProfileGame1, &uiProfileGame2,
                          &uiProfileGame3, &uiProfileGame4, &uiProfileGame5, &uiProfileDefaultGame, &uiProfileTest,
                          &uiProfileRecordMacroInfo})
        c->SetStore(store_);
    // RestoreToDefault on a component calls back into these lambdas, which fill its stream with
    // factory bytes; they read FOptionsFromConfigFile and the profile folder when called, so
    // config.ini must be read before the first RestoreToDefault, as DataModuleCreate does.
    uiProfileSettingGroup.OnRestoreToDefault = [this](TuiProfile::Stream& s) {
        RestoreSettingGroupStream(s, FOptionsFromConfigFile, GetPersonalDocumentProfilePath());
    };
    uiProfileAllSettingInfo.OnRestoreToDefault = [this](TuiProfile::Stream& s) {
        RestoreAllSettingsStream(s, languageId_);
    };
    // slot is captured by value so each slot gets the defaults of its own number; the default-game
    // component reuses slot 0's.
    for (int slot = 0; slot < kProfileSlots; ++slot)
        games[slot]->OnRestoreToDefault = [this, slot](TuiProfile::Stream& s) {
            RestoreGameProfileStream(s, slot, now());
        };
    uiProfileDefaultGame.OnRestoreToDefault = [this](TuiProfile::Stream& s) { RestoreGameProfileStream(s, 0, now()); };
    uiProfileTest.OnRestoreToDefault = [this](TuiProfile::Stream& s) { RestoreTestProfileStream(s, now()); };

    // Runs last so the store, the options and every callback are in place when the first
    // RestoreToDefault fires.
    DataModuleCreate();
}

// The registry value is named valueName under the current user's ProfileRegFolder key, so this is
// only meaningful after config.ini was read.
void TDM::configureComponent(TuiProfile& c, const std::string& valueName) {
    c.SetRootKey(RegistryRoot::CurrentUser);
    c.SetKeyPath(FOptionsFromConfigFile.ProfileRegFolder);
    c.SetFileName(valueName);
}

// A stored group or slot outside its range cannot be used; fall back to the factory choice.
void TDM::copySettingGroupFromStream() {
    uiProfileSettingGroup.ReadRecord(FProfileSettingGroup);
    if (!IsProfileGroupIndexInRange(FProfileSettingGroup.CurrentProfileGroup)) FProfileSettingGroup.CurrentProfileGroup = 0;
    // Each group's factory slot is its own index: a stored slot 7 for group 1 becomes 1.
    for (int g = 0; g < 2; ++g)
        if (!IsProfileIndexInRange(FProfileSettingGroup.ProfileIndexOfProfileGroup[g]))
            FProfileSettingGroup.ProfileIndexOfProfileGroup[g] = g;
    FProfileGroupIndex = FProfileSettingGroup.CurrentProfileGroup;
    // Both indices follow the repaired record, so they are in range after this.
    FProfileIndex = FProfileSettingGroup.ProfileIndexOfProfileGroup[FProfileGroupIndex];
}

void TDM::copyAllSettingsFromStream() {
    uiProfileAllSettingInfo.ReadRecord(FAllProfileSettingInfo);
    // Falls back to the current FProfileIndex, which is why start-up copies the settings group
    // first.
    if (!IsProfileIndexInRange(FAllProfileSettingInfo.CurrentGame))
        FAllProfileSettingInfo.CurrentGame = static_cast<Word>(FProfileIndex);
}

void TDM::DataModuleCreate() {
    const IniFile ini = IniFile::load(configFile_);
    FOptionsFromConfigFile = ReadOptionsFromConfigFile(ini);
    FOtherConfig = ReadOtherConfig(ini);
    // The vendor collection of the mouse, for the device routines.
    SetVendorCollectionUsage(kMouseVendorCollection);
    FProfileGroupIndex = 0;
    // Each stream is zero-filled before loading, because the defaults write only some fields.
    configureComponent(uiProfileSettingGroup, "ProfileSettingGroup.pfd");
    {
        const std::vector<std::uint8_t> zeros(sizeof(TProfileSettingGroup), 0);
        uiProfileSettingGroup.Write(zeros.data(), static_cast<int>(zeros.size()));
    }
    // When nothing usable is stored the defaults are built and, unless the store is read-only,
    // stored at once so later runs and other programs find them.
    if (!uiProfileSettingGroup.LoadStreamFromRegistry()) {
        uiProfileSettingGroup.RestoreToDefault();
        if (!store_->readOnly()) uiProfileSettingGroup.SaveStreamToRegistry();
    }
    copySettingGroupFromStream();
    configureComponent(uiProfileAllSettingInfo, "allsettings.pfd");
    // FAllProfileSettingInfo is still value-initialised here, so this sizes the stream and
    // zero-fills it before the load.
    uiProfileAllSettingInfo.WriteRecord(FAllProfileSettingInfo);
    if (!uiProfileAllSettingInfo.LoadStreamFromRegistry()) {
        uiProfileAllSettingInfo.RestoreToDefault();
        if (!store_->readOnly()) uiProfileAllSettingInfo.SaveStreamToRegistry();
    }
    copyAllSettingsFromStream();
    // The recorded macro is configured, not loaded.
    configureComponent(uiProfileRecordMacroInfo, "RecordRPROFILE.pfd");
    // Same zero-sized start for the macro record.
    uiProfileRecordMacroInfo.WriteRecord(FRecordMacroInfo);
    TuiProfile* games[kProfileSlots] = {&uiProfileGame1, &uiProfileGame2, &uiProfileGame3, &uiProfileGame4,
                                        &uiProfileGame5};
    for (int s = 0; s < kProfileSlots; ++s) {
        // FProfileGroup maps slot numbers to components; all later slot lookups go through it,
        // entry 5 stays null.
        FProfileGroup[s] = games[s];
        TuiProfile& c = *games[s];
        const TProfileSetting& set = FProfileSettingGroup.ProfileSettingList[s];
        // May rewrite the slot's place in FProfileSettingGroup, in memory only.
        const auto [folder, name] = usableFilePlace(s);
        c.SetRootKey(RegistryRoot::CurrentUser);
        c.SetFileName(name);
        c.SetFilePath(folder);
        c.SetKeyPath(FOptionsFromConfigFile.ProfileRegFolder);
        c.SetMaxFileLoadSize(sizeof(TMouseProfileInfo));
        // Zeroed in place: a stored record is then read into the same buffer.
        c.MemoryStream().assign(sizeof(TMouseProfileInfo), 0);
        c.SetSize(sizeof(TMouseProfileInfo));
        // A store opened read-only (a command that only reads) is left as it is: defaults stay in memory.
        const bool save = !store_->readOnly();
        // StorageKind 0 keeps the profile in the registry, 1 in the file at folder + name; any
        // other value loads nothing, leaving the zeroed stream unchecked.
        if (set.StorageKind == 0) {
            // A failed registry load gets defaults in memory only; a successful one is still
            // checked and may be replaced by defaults.
            if (!c.LoadStreamFromRegistry()) c.RestoreToDefault();
            else refuseDamagedStream(s);
        } else if (set.StorageKind == 1) {
            const fs::path path = withSeparator(folder) + name;
            std::error_code ec;
            // A missing file gets defaults written to the explicit path; a file that fails to load
            // is rewritten with defaults through the component's own place; a loaded one is
            // checked.
            if (!fs::exists(path, ec)) {
                c.RestoreToDefault();
                if (save) c.SaveStreamToFile(path);
            } else if (!c.LoadStreamFromFile()) {
                c.RestoreToDefault();
                if (save) c.SaveStreamToFile();
            } else {
                refuseDamagedStream(s);
            }
        }
    }
    // Overwrites every flag from the stored marks.
    loadChangedMarks();
    // CurrentGame is in range after copyAllSettingsFromStream, so the working copy always takes a
    // slot.
    SwitchToProfile(FAllProfileSettingInfo.CurrentGame);
}

std::pair<std::string, std::string> TDM::usableFilePlace(int slot) {
    TProfileSetting& set = FProfileSettingGroup.ProfileSettingList[slot];
    std::string folder = wideToUtf8(set.FilePath);
    std::string name = wideToUtf8(set.FileName);
    const std::string profileFolder =
        withSeparator(documentsFolder_.string()) + FOptionsFromConfigFile.ProfileFolder + "/";
    const bool nameOk = plainFileName(name);
    const bool folderOk = insideFolder(folder, profileFolder);
    // Both checks pass: the stored place is used unchanged.
    if (nameOk && folderOk) return {folder, name};
    const std::string stored = folder + name;
    // E.g. a stored folder "/tmp/" with documents "/home/u/Documents" and ProfileFolder "Profile"
    // gives "/home/u/Documents/Profile/"; an empty name for slot 2 with prefix "Profile" gives
    // "Profile3.gpf".
    if (!folderOk) folder = GetPersonalDocumentProfilePath();
    if (!nameOk) name = FOptionsFromConfigFile.ProfileNamePrefix + std::to_string(slot + 1) + ".gpf";
    warn_("Profile" + std::to_string(slot + 1) + ": the stored profile file \"" + stored +
          "\" is not a file in the profile folder; using \"" + folder + name + "\"");
    // The settings group is saved with the usable place at the next apply.
    utf8ToWide(set.FilePath, folder);
    utf8ToWide(set.FileName, name);
    return {folder, name};
}

void TDM::loadChangedMarks() {
    const auto marks = store_->readRaw(FOptionsFromConfigFile.ProfileRegFolder, kProfileChangedValueName);
    for (int s = 0; s < kProfileSlots; ++s)
        FProfileChanged[s] = marks && marks->size() > static_cast<std::size_t>(s) && (*marks)[s] != 0;
}

// Read, change, write: another program may have marked or cleared other slots meanwhile.
void TDM::setStoredMark(int slot, bool on) {
    const std::string& key = FOptionsFromConfigFile.ProfileRegFolder;
    std::vector<std::uint8_t> marks(kProfileSlots, 0);
    if (const auto stored = store_->readRaw(key, kProfileChangedValueName))
        for (std::size_t s = 0; s < marks.size() && s < stored->size(); ++s) marks[s] = (*stored)[s] != 0;
    const std::uint8_t want = on ? 1 : 0;
    if (marks[static_cast<std::size_t>(slot)] == want) return;  // a missing value marks nothing
    marks[static_cast<std::size_t>(slot)] = want;
    // Always writes exactly kProfileSlots bytes.
    store_->writeBinary(key, kProfileChangedValueName, marks);
}

void TDM::saveSlotToRegistry(int s) {
    TuiProfile& c = *FProfileGroup[s];
    // Bytes this program did not change are not written back: another program may have stored
    // a newer version since they were loaded.
    if (c.Store() != nullptr && !c.ChangedSinceRegistry()) {
        // Without a write, a flagged slot still gets its stored mark set so other programs see it
        // as not yet given to the mouse.
        if (FProfileChanged[s]) setStoredMark(s, true);
        return;
    }
    // Compared before the save, since afterwards the stored bytes would always match the stream.
    bool mark = FProfileChanged[s];
    if (!mark && c.Store() != nullptr && !c.KeyPath().empty() && !c.FileName().empty())
        mark = !store_->holdsBytes(c.KeyPath(), c.FileName(), c.MemoryStream(), c.RootKey());
    // The mark is set only when the save reports success.
    if (c.SaveStreamToRegistry() && mark) setStoredMark(s, true);
}

TuiProfile& TDM::currentComponent() const {
    // FProfileIndex is public; a value set from outside the range must not index past the slots.
    if (!IsProfileIndexInRange(FProfileIndex)) throw std::out_of_range("profile index " + std::to_string(FProfileIndex));
    return *FProfileGroup[static_cast<std::size_t>(FProfileIndex)];
}

// ---- paths and lists ----

std::string TDM::GetPersonalDocumentProfilePath() {
    const std::string folder = withSeparator(documentsFolder_.string()) + FOptionsFromConfigFile.ProfileFolder + "/";
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        // A fresh Linux home may lack the documents folder itself, so create the whole chain.
        // A program starting beside this one may make part of the chain first.
        fs::create_directories(folder, ec);
        std::error_code there;
        // Success is judged by the folder existing afterwards, not by create_directories' error
        // code.
        if (!fs::is_directory(folder, there))
            throw StorageError("cannot create the profile folder \"" + folder + "\": " + ec.message());
    }
    return folder;
}

std::string TDM::GetPersonalDocumentMacroDatabasePath() {
    // The call above makes the profile folder exist first, so only the macro folder itself remains
    // to be created.
    const std::string folder = GetPersonalDocumentProfilePath() + FOptionsFromConfigFile.ProfileMacroFolder;
    if (!createFolderOneLevel(folder)) throw StorageError("cannot create the macro folder \"" + folder + "\"");
    return folder + "/MacroSet.MSDB";
}

std::vector<int> TDM::GetAllProfilesMacroIndexList() {
    std::vector<int> list;
    auto rec = zeroProfile();
    for (int s = 0; s < kProfileSlots; ++s) {
        // Cleared per slot so nothing of the previous slot can carry over into this one.
        std::memset(rec.get(), 0, sizeof *rec);
        ReadProfileInfo(*rec, s);
        // The clamp keeps a damaged count from indexing past ButtonFuncInfo: a count above
        // kButtonPositions reads only kButtonPositions entries.
        const int count = std::clamp<int>(rec->ConfigInfo.ButtonCount, 0, kButtonPositions);
        for (int pos = 0; pos < count; ++pos) {
            const TBUTTONFUNCINFO& b = rec->ConfigInfo.ButtonFuncInfo[pos];
            if (b.FunctionType != kFuncTypeMacro) continue;
            const int idx = b.MacroKeyInfo.nMacroIndex;
            // A linear search keeps first-appearance order, so slot 0's macros come first.
            if (std::find(list.begin(), list.end(), idx) == list.end()) list.push_back(idx);
        }
    }
    return list;
}

// ---- switching ----

bool TDM::SwitchToProfile(int AProfileIndex) {
    if (!IsProfileIndexInRange(AProfileIndex)) return false;
    FProfileIndex = AProfileIndex;
    // Edits in FCurrentProfileInfo that were not written back with SaveBackToCurrentProfileInfo
    // are overwritten here.
    FProfileGroup[AProfileIndex]->ReadRecord(FCurrentProfileInfo);
    // Changes memory only; the store gets it at SaveBackAllProfileSettingInfo.
    FAllProfileSettingInfo.CurrentGame = static_cast<Word>(AProfileIndex);
    return true;
}

bool TDM::SwitchToProfileGroup(int AProfileGroupIndex) {
    if (!IsProfileGroupIndexInRange(AProfileGroupIndex)) return false;
    FProfileSettingGroup.CurrentProfileGroup = AProfileGroupIndex;
    FProfileGroupIndex = AProfileGroupIndex;
    int slot = FProfileSettingGroup.ProfileIndexOfProfileGroup[AProfileGroupIndex];
    if (!IsProfileIndexInRange(slot)) slot = AProfileGroupIndex;  // the factory choice of the group
    FProfileIndex = slot;
    // The slot is in range here, so this call always succeeds.
    SwitchToProfile(slot);
    return true;
}

// ---- reading ----

bool TDM::ReadCurrentProfileInfo() {
    // Throws std::out_of_range when FProfileIndex was set outside 0..4; otherwise always true.
    currentComponent().ReadRecord(FCurrentProfileInfo);
    return true;
}

bool TDM::ReadProfileInfo(TMouseProfileInfo& AProfileInfo, int AProfileIndex) {
    if (!IsProfileIndexInRange(AProfileIndex)) return false;
    FProfileGroup[AProfileIndex]->ReadRecord(AProfileInfo);
    return true;
}

bool TDM::LoadCurrentProfileInfoFromRegistry() {
    TuiProfile& c = currentComponent();
    // The damage check runs only after a successful load; after a refusal the working copy
    // receives the factory profile and the result is false.
    const bool ok = c.LoadStreamFromRegistry() && !refuseDamagedStream(FProfileIndex);
    c.ReadRecord(FCurrentProfileInfo);
    return ok;
}

bool TDM::LoadProfileInfoFromRegistry(int AProfileIndex) {
    if (!IsProfileIndexInRange(AProfileIndex)) return false;
    // Only the stream changes; FCurrentProfileInfo is not refreshed even when this is the current
    // slot.
    return FProfileGroup[AProfileIndex]->LoadStreamFromRegistry() && !refuseDamagedStream(AProfileIndex);
}

std::optional<std::string> TDM::SlotDamage(int slot) const {
    if (!IsProfileIndexInRange(slot)) return std::nullopt;
    return damage_[static_cast<std::size_t>(slot)];
}

bool TDM::refuseDamagedStream(int slot) {
    TuiProfile& c = *FProfileGroup[slot];
    auto record = std::make_unique<TMouseProfileInfo>();
    c.ReadRecord(*record);
    auto& damage = damage_[static_cast<std::size_t>(slot)];
    // FirstBadProfileField gives nothing for a usable record, so a clean load also clears an
    // earlier refusal of this slot.
    damage = FirstBadProfileField(*record);
    if (!damage) return false;
    // Every program shows the same in its place: the factory profile, from zero like a new one.
    // Nothing is stored, so the damaged bytes stay until this profile is saved.
    c.MemoryStream().assign(sizeof(TMouseProfileInfo), 0);
    c.RestoreToDefault();
    warn_("Profile" + std::to_string(slot + 1) + ": the stored profile is damaged (" + *damage +
          "); the factory profile is shown in its place");
    return true;
}

bool TDM::LoadCurrentProfileInfoFromFile(const fs::path& AFile) {
    TuiProfile& c = currentComponent();
    // No damage check here, unlike the registry loads; the working copy takes the stream whether
    // or not the load succeeded.
    const bool ok = c.LoadStreamFromFile(AFile);
    c.ReadRecord(FCurrentProfileInfo);
    return ok;
}

void TDM::LoadCurrentProfileInfoFromBytes(std::span<const std::uint8_t> bytes) {
    TuiProfile& c = currentComponent();
    // The stream takes the bytes at their given length, with no size or damage check here.
    c.MemoryStream().assign(bytes.begin(), bytes.end());
    c.ReadRecord(FCurrentProfileInfo);
}

void TDM::LoadAllProfileInfoFromRegistry() {
    if (!uiProfileAllSettingInfo.LoadStreamFromRegistry()) {
        uiProfileAllSettingInfo.RestoreToDefault();
        if (!store_->readOnly()) uiProfileAllSettingInfo.SaveStreamToRegistry();
    }
    // Runs whether the record was loaded or defaulted, so an out-of-range CurrentGame is always
    // repaired.
    copyAllSettingsFromStream();
}

void TDM::LoadProfileGroupSettingInfoFromRegistry() {
    if (!uiProfileSettingGroup.LoadStreamFromRegistry()) {
        uiProfileSettingGroup.RestoreToDefault();
        if (!store_->readOnly()) uiProfileSettingGroup.SaveStreamToRegistry();
    }
    copySettingGroupFromStream();
}

void TDM::LoadRecordMacroInfoFromRegistry() {
    // A failed load is ignored: the record then takes whatever the stream held before.
    uiProfileRecordMacroInfo.LoadStreamFromRegistry();
    uiProfileRecordMacroInfo.ReadRecord(FRecordMacroInfo);
}

// ---- writing back ----

void TDM::SaveBackToCurrentProfileInfo() {
    currentComponent().WriteRecord(FCurrentProfileInfo);
    // Flags the slot without comparing, even when nothing differs.
    FProfileChanged[FProfileIndex] = true;
}

bool TDM::SaveBackToProfileInfo(const TMouseProfileInfo& AProfileInfo, int AProfileIndex) {
    if (!IsProfileIndexInRange(AProfileIndex)) return false;
    // Unlike SaveBackToCurrentProfileInfo, this leaves the slot's changed flag as it is.
    FProfileGroup[AProfileIndex]->WriteRecord(AProfileInfo);
    return true;
}

void TDM::SaveBackToProfileGroupSettingInfo() { uiProfileSettingGroup.WriteRecord(FProfileSettingGroup); }

// ---- saving ----

void TDM::SaveCurrentProfileInfoToRegistry() {
    SaveBackToCurrentProfileInfo();  // checks the slot's range
    saveSlotToRegistry(FProfileIndex);
}

bool TDM::SaveProfileInfoToRegistry(int AProfileIndex) {
    if (!IsProfileIndexInRange(AProfileIndex)) return false;
    saveSlotToRegistry(AProfileIndex);
    return true;
}

void TDM::SaveBackAllProfileInfo() { SaveBackAllProfileInfoToRegistry(); }

void TDM::SaveBackAllProfileInfoToRegistry() {
    for (int s = 0; s < kProfileSlots; ++s) saveSlotToRegistry(s);
}

void TDM::SaveBackAllProfileInfoToFile() {
    // The mirror files normally share a folder: flush it once for all five.
    FolderSyncBatch batch;
    for (int s = 0; s < kProfileSlots; ++s)
        if (FProfileGroup[s]->SaveStreamToFile() && FProfileChanged[s]) setStoredMark(s, true);
}

bool TDM::SaveCurrentProfileInfoToFile() {
    const bool saved = currentComponent().SaveStreamToFile();
    if (saved && FProfileChanged[FProfileIndex]) setStoredMark(FProfileIndex, true);
    return saved;
}

bool TDM::SaveCurrentProfileInfoToFile(const fs::path& AFile) {
    // Saving to another path leaves the marks untouched.
    return currentComponent().SaveStreamToFile(AFile);
}

void TDM::SaveBackAllProfileSettingInfo() {
    // The current slot is stored as CurrentGame, so the next start-up opens it again.
    FAllProfileSettingInfo.CurrentGame = static_cast<Word>(FProfileIndex);
    uiProfileAllSettingInfo.WriteRecord(FAllProfileSettingInfo);
    // Stored only when the stream differs from what was last loaded or saved, so identical bytes
    // never overwrite another program's copy.
    if (uiProfileAllSettingInfo.ChangedSinceRegistry()) uiProfileAllSettingInfo.SaveStreamToRegistry();
}

void TDM::SaveProfileGroupSettingInfoToRegistry() {
    uiProfileSettingGroup.WriteRecord(FProfileSettingGroup);
    if (uiProfileSettingGroup.ChangedSinceRegistry()) uiProfileSettingGroup.SaveStreamToRegistry();
}

void TDM::SaveBackRecordMacroInfoToRegistry(const TMACROKEYINFO& ARecordMacroInfo) {
    uiProfileRecordMacroInfo.WriteRecord(ARecordMacroInfo);
    // Stored unconditionally, unlike the two settings records.
    uiProfileRecordMacroInfo.SaveStreamToRegistry();
}

bool TDM::ChangeCurrentProfileFileNameAndPath(const fs::path& AProfileFilePath) {
    const std::string folder = folderWithSeparator(AProfileFilePath);
    const std::string name = AProfileFilePath.filename().string();
    TuiProfile& c = currentComponent();
    c.SetFileName(name);
    c.SetFilePath(folder);
    TProfileSetting& set = FProfileSettingGroup.ProfileSettingList[FProfileIndex];
    utf8ToWide(set.FileName, name);
    utf8ToWide(set.FilePath, folder);
    // Memory only: the settings group reaches the store at its next save, and no profile file is
    // written here.
    return true;
}

// ---- changed flags ----

void TDM::SetProfileChanged(int AIndex, bool AIsChanged) {
    if (!IsProfileIndexInRange(AIndex)) throw std::out_of_range("profile index " + std::to_string(AIndex));
    FProfileChanged[static_cast<std::size_t>(AIndex)] = AIsChanged;
    // Only clearing touches the store; a set flag stays in memory until a save marks it.
    if (!AIsChanged) setStoredMark(AIndex, false);
}

bool TDM::ClearProfileChangedIfStored(int AIndex, std::span<const std::uint8_t> sent) {
    if (!IsProfileIndexInRange(AIndex)) throw std::out_of_range("profile index " + std::to_string(AIndex));
    const TuiProfile& c = *FProfileGroup[static_cast<std::size_t>(AIndex)];
    bool same = false;
    // One transaction: a version stored between the comparison and the clearing would lose its mark.
    store_->transaction([&] {
        same = c.Store() != nullptr && store_->holdsBytes(c.KeyPath(), c.FileName(), sent, c.RootKey());
        if (same) setStoredMark(AIndex, false);
    });
    // The flag follows the store's answer: it is cleared only when the stored bytes matched.
    if (same) FProfileChanged[static_cast<std::size_t>(AIndex)] = false;
    return same;
}

void TDM::TakeStoredChanges() {
    // This program's own changes are in the streams first, so that they count as changes.
    currentComponent().WriteRecord(FCurrentProfileInfo);
    SaveBackToProfileGroupSettingInfo();
    FAllProfileSettingInfo.CurrentGame = static_cast<Word>(FProfileIndex);
    uiProfileAllSettingInfo.WriteRecord(FAllProfileSettingInfo);
    const auto marks = store_->readRaw(FOptionsFromConfigFile.ProfileRegFolder, kProfileChangedValueName);
    for (int s = 0; s < kProfileSlots; ++s) {
        TuiProfile& c = *FProfileGroup[s];
        // A copy from before the reload tells a real change from a reload of identical bytes.
        const TuiProfile::Stream before = c.MemoryStream();
        // A version another program stored comes with its mark, unless the mouse has it already.
        if (c.ReloadUnlessChanged() && c.MemoryStream() != before && marks &&
            marks->size() > static_cast<std::size_t>(s) && (*marks)[s] != 0)
            FProfileChanged[s] = true;
    }
    // The settings records are reloaded after the slots; the group copy re-derives FProfileIndex,
    // and CurrentGame then selects the working copy.
    if (uiProfileSettingGroup.ReloadUnlessChanged()) copySettingGroupFromStream();
    if (uiProfileAllSettingInfo.ReloadUnlessChanged()) copyAllSettingsFromStream();
    // Rebuilds FCurrentProfileInfo from the stream, which holds the working copy written back
    // above unless another program's version replaced it.
    SwitchToProfile(FAllProfileSettingInfo.CurrentGame);
}

bool TDM::IsProfileChanged(int AIndex) const {
    if (!IsProfileIndexInRange(AIndex)) throw std::out_of_range("profile index " + std::to_string(AIndex));
    return FProfileChanged[static_cast<std::size_t>(AIndex)];
}

// ---- defaults ----

void TDM::RestoreCurrentProfileInfoToDefault() {
    TuiProfile& c = currentComponent();
    c.RestoreToDefault();
    c.ReadRecord(FCurrentProfileInfo);
    // Restoring always flags the slot, whether or not its bytes changed.
    FProfileChanged[FProfileIndex] = true;
}

bool TDM::RestoreProfileInfoToDefault(int AProfileIndex) {
    if (!IsProfileIndexInRange(AProfileIndex)) return false;
    FProfileGroup[AProfileIndex]->RestoreToDefault();
    FProfileChanged[AProfileIndex] = true;
    return true;
}

void TDM::RestoreAllProfileInfoToDefault() {
    for (int s = 0; s < kProfileSlots; ++s) {
        FProfileGroup[s]->RestoreToDefault();
        FProfileChanged[s] = true;
    }
    // Only the working copy of the current slot is refreshed from its stream.
    currentComponent().ReadRecord(FCurrentProfileInfo);
}

bool TDM::RestoreProfileGroupToDefault(int AProfileGroupIndex) {
    if (!IsProfileGroupIndexInRange(AProfileGroupIndex)) return false;
    const int slot = FProfileSettingGroup.ProfileIndexOfProfileGroup[AProfileGroupIndex];
    if (!IsProfileIndexInRange(slot)) return false;
    // The current slot goes through RestoreCurrentProfileInfoToDefault so the working copy and
    // flag follow; another slot is restored in its stream only and keeps its changed flag as it
    // was.
    if (slot == FProfileIndex)
        RestoreCurrentProfileInfoToDefault();
    else
        FProfileGroup[slot]->RestoreToDefault();
    return true;
}

void TDM::RestoreProfileSettingGroupToDefault() {
    uiProfileSettingGroup.RestoreToDefault();
    // Stored at once, with no comparison against the stored bytes.
    uiProfileSettingGroup.SaveStreamToRegistry();
}

void TDM::InitTestDefaultValue() {
    configureComponent(uiProfileTest, "R9800ProfileTest.pfd");
    // Each record is written first to size its stream, then replaced by defaults and read back;
    // neither record is loaded from or saved to the store.
    uiProfileTest.WriteRecord(FTestProfileInfo);
    uiProfileTest.RestoreToDefault();
    uiProfileTest.ReadRecord(FTestProfileInfo);
    configureComponent(uiProfileDefaultGame, "R9800ProfileDef.pfd");
    uiProfileDefaultGame.WriteRecord(FDefaultProfileInfo);
    uiProfileDefaultGame.RestoreToDefault();
    uiProfileDefaultGame.ReadRecord(FDefaultProfileInfo);
}

void TDM::RestoreToDefaultCPISetting() { orn::RestoreToDefaultCPISetting(FCurrentProfileInfo); }

void TDM::RestoreToDefaultLightAndReportAdvancedSetting() {
    orn::RestoreToDefaultLightAndReportAdvancedSetting(FCurrentProfileInfo);
}

}  // namespace orn
