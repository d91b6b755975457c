#include "common/storage/ProfileFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "common/records/ProfileValidation.h"
#include "common/storage/AtomicFile.h"
#include "common/storage/StorageError.h"
#include "common/storage/uiProfile.h"

namespace orn {

bool IsAcceptedProfileFile(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 4) return false;
    const std::uint32_t v = static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
                            static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
    return v == static_cast<std::uint32_t>(kProfileFileVersion);
}

bool LooksLikeAProfileVersion(std::span<const std::uint8_t> bytes) {
    // A version number is small: a text, a picture or an archive starts with other bytes.
    return bytes.size() >= 4 && bytes[2] == 0 && bytes[3] == 0 && (bytes[0] != 0 || bytes[1] != 0);
}

int LoadProfileFileFromPath(TDM& dm, const std::filesystem::path& file, bool* cut, std::string* damage) {
    if (cut) *cut = false;
    // One read, of the record and one byte more: a longer file is never read further, and what
    // was checked is what gets loaded.
    std::vector<std::uint8_t> bytes;
    std::error_code ec;
    if (std::filesystem::is_regular_file(file, ec)) bytes = readFilePrefix(file, sizeof(TMouseProfileInfo) + 1);
    if (!IsAcceptedProfileFile(bytes)) return LooksLikeAProfileVersion(bytes) ? kProfileFileVersionIncorrect : kProfileFileNotAProfile;
    if (bytes.size() < sizeof(TMouseProfileInfo)) return kProfileFileTooShort;
    if (bytes.size() > sizeof(TMouseProfileInfo)) {
        bytes.resize(sizeof(TMouseProfileInfo));
        if (cut) *cut = true;
    }
    auto record = std::make_unique<TMouseProfileInfo>();
    std::memcpy(record.get(), bytes.data(), sizeof(TMouseProfileInfo));
    if (auto bad = FirstBadProfileField(*record)) {
        if (damage) *damage = *bad;
        return kProfileFileDamaged;
    }
    dm.LoadCurrentProfileInfoFromBytes(bytes);
    dm.SaveCurrentProfileInfoToRegistry();
    dm.SaveBackToProfileGroupSettingInfo();
    dm.SaveProfileGroupSettingInfoToRegistry();
    return kProfileFileLoaded;
}

SaveProfileFileResult SaveProfileFileToPath(TDM& dm, const std::filesystem::path& file) {
    // The probe is a real creation in the chosen folder: permissions alone do not tell whether a
    // network or read-only mount accepts new entries. An existing "tmp2323" refuses the save too.
    const std::string probe = folderWithSeparator(file) + "tmp2323";
    if (::mkdir(probe.c_str(), 0700) != 0) return SaveProfileFileResult::NoPermission;
    if (::rmdir(probe.c_str()) != 0)
        throw StorageError("cannot remove the folder \"" + probe + "\": " + std::strerror(errno));
    if (!dm.SaveCurrentProfileInfoToFile(file))
        throw StorageError("cannot create the folder of \"" + file.string() + "\"");
    return SaveProfileFileResult::Saved;
}

}  // namespace orn
