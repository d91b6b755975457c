#include "common/storage/ProfileFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "common/storage/StorageError.h"
#include "common/storage/uiProfile.h"

namespace orn {

bool IsAcceptedProfileFile(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 4) return false;
    const std::uint32_t v = static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
                            static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
    return v == static_cast<std::uint32_t>(kProfileFileVersion);
}

int LoadProfileFileFromPath(TDM& dm, const std::filesystem::path& file) {
    auto record = std::make_unique<TMouseProfileInfo>();
    {
        TuiProfile temp;
        if (temp.LoadStreamFromFile(file)) temp.ReadRecord(*record);
    }
    if (record->ProfileHeader.FFileVersion != kProfileFileVersion) return kProfileFileVersionIncorrect;
    dm.LoadCurrentProfileInfoFromFile(file);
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
