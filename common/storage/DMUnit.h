// TDM, the profile manager: one per program, created before the main window and kept for the
// whole run. It owns every stored record, decides where each lives (registry value or file),
// loads everything at start-up (creating factory defaults where nothing is stored), switches the
// current profile and writes records back when asked. Nothing is saved at shutdown.
//
// Not thread-safe: used from the user-interface thread only. Errors of the file and registry
// layer reach the caller as StorageError; out-of-range slot or group indices make the Boolean
// operations return false without change.
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/records/Records.h"
#include "common/storage/ConfigOptions.h"
#include "common/storage/RegistryStore.h"
#include "common/storage/uiProfile.h"

namespace orn {

// Binary value under the profile key: one byte per slot 0..4, 1 while the slot's stored bytes
// differ from what the mouse was last given. It carries the changed marks across runs.
inline constexpr const char* kProfileChangedValueName = "ProfileChanged.pfd";

struct TDMOptions {
    // config.ini, or the folder holding it; empty = beside the executable (installationFile).
    std::filesystem::path configFile;
    // Registry database; empty = RegistryStore::defaultPath(). Ignored when `store` is set.
    std::filesystem::path registryFile;
    std::shared_ptr<RegistryStore> store;
    // The user's documents folder; empty = documentsFolder() (XDG).
    std::filesystem::path documentsFolder;
    // Four-hex-digit system language for the all-settings default; empty = GetSystemDefaultLangID().
    std::string systemLanguageId;
    // "Now" for the profiles' creation stamps; empty = NowAsDateTime().
    std::function<double()> now;
    // Warnings about stored data that cannot be used as it stands; empty = one line on stderr.
    std::function<void(const std::string&)> warn;
};

class TDM {
public:
    // Runs the start-up sequence (DataModuleCreate).
    explicit TDM(TDMOptions options = {});
    TDM(const TDM&) = delete;
    TDM& operator=(const TDM&) = delete;

    // ---- components (one per stored record) ----
    TuiProfile uiProfileSettingGroup;
    TuiProfile uiProfileAllSettingInfo;
    TuiProfile uiProfileGame1, uiProfileGame2, uiProfileGame3, uiProfileGame4, uiProfileGame5;
    TuiProfile uiProfileDefaultGame;
    TuiProfile uiProfileTest;
    TuiProfile uiProfileRecordMacroInfo;

    // ---- public fields ----
    TALLGAMESINFO FAllProfileSettingInfo{};
    std::array<TuiProfile*, 6> FProfileGroup{};  // entries 0..4 = slots; 5 never set
    std::array<bool, kProfileSlots> FProfileChanged{};
    TMOUSECONFIGINFO FAllConfigInfo{};  // not used
    TProfileSettingGroup FProfileSettingGroup{};
    int FProfileGroupIndex = 0;
    int FProfileIndex = 0;
    TMouseProfileInfo FCurrentProfileInfo{};
    TOtherConfig FOtherConfig;
    TMouseProfileInfo FDefaultProfileInfo{};
    TMouseProfileInfo FTestProfileInfo{};
    TMACROKEYINFO FRecordMacroInfo{};
    TOptionsFromConfigFile FOptionsFromConfigFile;

    RegistryStore& Store() { return *store_; }
    std::shared_ptr<RegistryStore> SharedStore() const { return store_; }
    const std::filesystem::path& ConfigFile() const { return configFile_; }
    const std::string& SystemLanguageId() const { return languageId_; }

    // ---- paths and lists ----
    // Documents folder + ProfileFolder + '/', created when missing.
    std::string GetPersonalDocumentProfilePath();
    // Creates the profile and macro-database folders when missing; returns the database file.
    std::string GetPersonalDocumentMacroDatabasePath();
    // Distinct macro numbers used by buttons of the five stored slots, in order of appearance.
    std::vector<int> GetAllProfilesMacroIndexList();

    // ---- switching ----
    static bool IsProfileIndexInRange(int AProfileIndex) { return AProfileIndex >= 0 && AProfileIndex <= 4; }
    static bool IsProfileGroupIndexInRange(int AProfileGroupIndex) {
        return AProfileGroupIndex >= 0 && AProfileGroupIndex <= 1;
    }
    bool SwitchToProfile(int AProfileIndex);
    bool SwitchToProfileGroup(int AProfileGroupIndex);

    // ---- reading ----
    bool ReadCurrentProfileInfo();
    bool ReadProfileInfo(TMouseProfileInfo& AProfileInfo, int AProfileIndex);
    bool LoadCurrentProfileInfoFromRegistry();
    bool LoadProfileInfoFromRegistry(int AProfileIndex);
    bool LoadCurrentProfileInfoFromFile(const std::filesystem::path& AFile);
    // The current slot's stream becomes these bytes (a profile file already read), and the working
    // copy takes them.
    void LoadCurrentProfileInfoFromBytes(std::span<const std::uint8_t> bytes);
    void LoadAllProfileInfoFromRegistry();
    void LoadProfileGroupSettingInfoFromRegistry();
    void LoadRecordMacroInfoFromRegistry();

    // ---- writing back (streams only) ----
    void SaveBackToCurrentProfileInfo();
    bool SaveBackToProfileInfo(const TMouseProfileInfo& AProfileInfo, int AProfileIndex);
    void SaveBackToProfileGroupSettingInfo();

    // ---- saving ----
    void SaveCurrentProfileInfoToRegistry();
    bool SaveProfileInfoToRegistry(int AProfileIndex);
    void SaveBackAllProfileInfo();
    void SaveBackAllProfileInfoToRegistry();
    void SaveBackAllProfileInfoToFile();
    // The current slot's stream (the last written-back state) to its own file / to AFile.
    bool SaveCurrentProfileInfoToFile();
    bool SaveCurrentProfileInfoToFile(const std::filesystem::path& AFile);
    void SaveBackAllProfileSettingInfo();
    void SaveProfileGroupSettingInfoToRegistry();
    void SaveBackRecordMacroInfoToRegistry(const TMACROKEYINFO& ARecordMacroInfo);
    bool ChangeCurrentProfileFileNameAndPath(const std::filesystem::path& AProfileFilePath);

    // ---- changed flags (index 0..4; anything else throws std::out_of_range) ----
    // They start from the marks kept in the store (kProfileChangedValueName). A slot is marked
    // there when its stored bytes are saved while flagged or differ from what was stored; clearing
    // a flag (the apply does, once the slot was written to the mouse) clears the mark too.
    void SetProfileChanged(int AIndex, bool AIsChanged);
    bool IsProfileChanged(int AIndex) const;
    // Clears slot's flag and stored mark only while the store holds `sent` as the slot's bytes:
    // a version another program stored since stays marked. Returns whether it cleared them.
    bool ClearProfileChangedIfStored(int AIndex, std::span<const std::uint8_t> sent);

    // ---- other programs ----
    // Takes what other programs stored since this manager loaded or saved each record (profiles,
    // settings group, all-settings record with the current profile, changed marks), keeping every
    // record this program changed since. The working copy follows the current profile.
    void TakeStoredChanges();

    // ---- defaults ----
    void RestoreCurrentProfileInfoToDefault();
    bool RestoreProfileInfoToDefault(int AProfileIndex);
    void RestoreAllProfileInfoToDefault();
    bool RestoreProfileGroupToDefault(int AProfileGroupIndex);
    void RestoreProfileSettingGroupToDefault();
    void InitTestDefaultValue();
    void RestoreToDefaultCPISetting();
    void RestoreToDefaultLightAndReportAdvancedSetting();

    // Why a slot's stored profile was refused at its last load (the first field out of its range);
    // nothing when it was used. A refused slot holds the factory profile in memory only.
    std::optional<std::string> SlotDamage(int slot) const;

    // The game-profile component of a slot 0..4 (nullptr when out of range).
    TuiProfile* ProfileComponent(int slot) const { return IsProfileIndexInRange(slot) ? FProfileGroup[slot] : nullptr; }

private:
    void DataModuleCreate();
    TuiProfile& currentComponent() const;
    void configureComponent(TuiProfile& c, const std::string& valueName);
    void copySettingGroupFromStream();
    void copyAllSettingsFromStream();
    void loadChangedMarks();
    // A slot's stored file place, or the profile folder and the default name where the stored one
    // is empty, not a plain name or outside the profile folder (with a warning).
    std::pair<std::string, std::string> usableFilePlace(int slot);
    void setStoredMark(int slot, bool on);
    // Checks slot s's freshly loaded stream; a damaged one is replaced in memory by the factory
    // profile, with a warning. True when it was refused.
    bool refuseDamagedStream(int slot);
    // Saves slot s's stream to the registry and marks it when flagged or its stored bytes change.
    void saveSlotToRegistry(int s);
    double now() const { return now_ ? now_() : 0.0; }

    std::shared_ptr<RegistryStore> store_;
    std::filesystem::path configFile_;
    std::filesystem::path documentsFolder_;
    std::string languageId_;
    std::function<double()> now_;
    std::function<void(const std::string&)> warn_;
    std::array<std::optional<std::string>, kProfileSlots> damage_;
};

}  // namespace orn
