// Profile files (".gpf"): one TMouseProfileInfo, byte for byte. Loading into the current slot and
// saving the current slot to a chosen path; the windows add the file dialogs around these.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "common/storage/DMUnit.h"

namespace orn {

inline constexpr const char* kProfileFileFilter = "Gaming Profile|*.gpf";
inline constexpr const char* kProfileVersionIncorrectText = "Gaming Mouse Profile Version Incorrect!";
inline constexpr const char* kProfileFileTooShortText = "The profile file is incomplete: it is shorter than a profile.";
inline constexpr const char* kNotAProfileFileText = "This file is not a profile file.";
// Followed on a new line by the first field out of its range (English, as the command line gives it).
inline constexpr const char* kProfileFileDamagedText = "The profile file is damaged, so it was not loaded:";
inline constexpr const char* kNoPermissionToSaveText = "No permission to save file!please change directory!";

enum LoadProfileFileResult : int {
    kProfileFileLoaded = 1,
    kProfileFileCancelled = 2,  // belongs to the dialog
    kProfileFileVersionIncorrect = 3,
    kProfileFileTooShort = 4,  // the version is right but the file ends before the record does
    kProfileFileNotAProfile = 5,  // its first bytes are no version number at all
    kProfileFileDamaged = 6,      // a field is out of its range
};

// A file is accepted when its first four bytes, little-endian, equal 259. Nothing else is checked.
bool IsAcceptedProfileFile(std::span<const std::uint8_t> bytes);

// True when the first four bytes could be a profile's format version (1..65535): such a file is
// a profile of another version rather than no profile at all.
bool LooksLikeAProfileVersion(std::span<const std::uint8_t> bytes);

// Loads `file` into the current slot and saves that slot and the settings group to the registry.
// Returns kProfileFileLoaded, or with nothing changed: kProfileFileVersionIncorrect (another
// version number), kProfileFileNotAProfile (a missing, empty or foreign file),
// kProfileFileTooShort (a truncated profile) or kProfileFileDamaged (*damage names the first field
// out of its range). Only a record's bytes are read: of a longer file the rest is left out and
// *cut tells so. Read errors throw StorageError.
int LoadProfileFileFromPath(TDM& dm, const std::filesystem::path& file, bool* cut = nullptr,
                            std::string* damage = nullptr);

enum class SaveProfileFileResult {
    Saved,
    NoPermission,  // the folder is not writable: show kNoPermissionToSaveText
};

// Saves the current slot's stream (its last written-back state) to `file`, after probing that the
// folder is writable by creating and removing the folder "tmp2323" in it.
SaveProfileFileResult SaveProfileFileToPath(TDM& dm, const std::filesystem::path& file);

}  // namespace orn
