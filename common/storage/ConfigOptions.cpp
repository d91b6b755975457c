/*
 * Reads config.ini into the two option records: [options] supplies the profile key, folder, name
 * prefix and macro folder, and [OtherConfig] and [HelpFiles] fill the rest.
 */
#include "common/storage/ConfigOptions.h"

namespace orn {

TOptionsFromConfigFile ReadOptionsFromConfigFile(const IniFile& ini) {
    TOptionsFromConfigFile o;
    // The file holds the key without its leading "software\\", which is added here.
    o.ProfileRegFolder = "software\\" + ini.readString("options", "ProfileRegFolder", "OrnTZ740gmmouse");
    o.ProfileFolder = ini.readString("options", "profileFolder", "Profile");
    o.ProfileNamePrefix = ini.readString("options", "profilePrefix", "Profile");
    o.ProfileMacroFolder = ini.readString("options", "profileMacroFolder", "MacroDB");
    return o;
}

TOtherConfig ReadOtherConfig(const IniFile& ini) {
    TOtherConfig c;
    c.Nologo = static_cast<Integer>(ini.readInteger("OtherConfig", "NoLogo", 0));
    c.HelpFile = ini.sectionValues("HelpFiles");
    return c;
}

}  // namespace orn
