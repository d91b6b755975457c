/*
 * Looks for the extension's extension.js, first in the system folder and then in the user's
 * extensions folder.
 */
#include "common/desktop/GnomeExtension.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace orn {

bool GnomeExtensionInstalled() {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::exists(fs::path(kGnomeExtensionFolder) / "extension.js", ec)) return true;
    const char* data = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    // A non-empty XDG_DATA_HOME wins, else HOME/.local/share; with neither set, the user folder is
    // skipped.
    const fs::path user = data && *data ? fs::path(data) : home && *home ? fs::path(home) / ".local/share" : fs::path();
    return !user.empty() && fs::exists(user / "gnome-shell/extensions" / kGnomeExtensionUuid / "extension.js", ec);
}

}  // namespace orn
