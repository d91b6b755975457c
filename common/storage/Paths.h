// Where things live on a Linux desktop.
#pragma once

#include <filesystem>
#include <string_view>

namespace orn {

// Folder of the running executable (/proc/self/exe).
std::filesystem::path programFolder();
// An installation file (config.ini, ui.local, images, libkeytap.so): beside the executable first,
// then ../share/orn/ of an installed copy. Returns the first candidate that exists, else the one
// beside the executable.
std::filesystem::path installationFile(std::string_view name);
// $XDG_CONFIG_HOME, else ~/.config.
std::filesystem::path configHome();
// The user's documents folder: XDG_DOCUMENTS_DIR from the environment or user-dirs.dirs,
// else ~/Documents.
std::filesystem::path documentsFolder();
// $XDG_RUNTIME_DIR, else /tmp/orn-runtime-<uid> (created 0700).
std::filesystem::path runtimeFolder();
// $HOME, else the password database's home.
std::filesystem::path homeFolder();

}  // namespace orn
