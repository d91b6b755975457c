// The private folder that holds the programs' endpoints and instance locks.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace orn {

// runtimeFolder()/orn.
std::filesystem::path defaultEndpointFolder();

// Creates the folder (mode 0700) when missing and checks that it is ours and private: owned by
// this user, no group or other access, inside a parent owned by this user or root. A folder that
// is ours but too open is tightened. Throws MessagingError otherwise.
void preparePrivateFolder(const std::filesystem::path& folder);

// A window name as one file-name component: [A-Za-z0-9_-] kept, every other byte as %XX.
std::string encodeWindowName(std::string_view name);

// File names inside the folder.
std::filesystem::path classSocketPath(const std::filesystem::path& folder, std::string_view className);
std::filesystem::path captionLinkPath(const std::filesystem::path& folder, std::string_view caption);
std::filesystem::path instanceLockPath(const std::filesystem::path& folder, std::string_view className);

}  // namespace orn
