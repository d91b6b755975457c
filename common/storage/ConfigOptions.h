// The installation options the profile manager reads from config.ini.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "common/records/Records.h"
#include "common/storage/IniFile.h"

namespace orn {

struct TOptionsFromConfigFile {
    std::string ProfileRegFolder = "software\\OrnTZ740gmmouse";  // registry key of the profiles
    std::string ProfileFolder = "Profile";                        // below the documents folder
    std::string ProfileNamePrefix = "Profile";                    // Profile1.gpf ...
    std::string ProfileMacroFolder = "MacroDB";                   // below the profile folder
};

// In memory only. HelpFile holds one (language code, help file) pair per key of [HelpFiles], in
// file order.
struct TOtherConfig {
    Integer ShowNumLock = 0;
    Integer ShowCapsLock = 0;
    Integer ShowScrollLock = 0;
    Integer ShowLockStatePop = 0;
    std::vector<std::pair<std::string, std::string>> HelpFile;
    Integer Nologo = 0;
};

// The key under which "ProfileID" lives, whatever ProfileRegFolder says.
inline constexpr const char* kProfileIdKey = "software\\OrnTZ740gmmouse";

TOptionsFromConfigFile ReadOptionsFromConfigFile(const IniFile& ini);
TOtherConfig ReadOtherConfig(const IniFile& ini);

}  // namespace orn
