// A per-user folder for sockets and locks that only its owner may reach.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace orn {

// Checks that `folder` is a folder owned by `owner` with no group or other access, inside a
// parent owned by `owner` or root; a folder of ours that is too open is tightened. With `create`
// the folder is made (mode 0700) when missing. Returns an empty string when the folder can be
// trusted, else why not.
std::string securePrivateFolder(const std::filesystem::path& folder, bool create, uid_t owner);
std::string securePrivateFolder(const std::filesystem::path& folder, bool create);

}  // namespace orn
