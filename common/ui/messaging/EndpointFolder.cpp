#include "common/ui/messaging/EndpointFolder.h"

#include "common/storage/Paths.h"
#include "common/ui/messaging/MessagingError.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace orn {

namespace fs = std::filesystem;

fs::path defaultEndpointFolder() { return runtimeFolder() / "orn"; }

void preparePrivateFolder(const fs::path& folder) {
    const uid_t me = ::geteuid();
    struct stat parent {};
    if (::stat(folder.parent_path().c_str(), &parent) != 0)
        throw MessagingError("cannot reach " + folder.parent_path().string() + ": " + std::strerror(errno));
    if (parent.st_uid != me && parent.st_uid != 0)
        throw MessagingError(folder.parent_path().string() + " belongs to another user");

    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        throw MessagingError("cannot create " + folder.string() + ": " + std::strerror(errno));
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0)
        throw MessagingError("cannot reach " + folder.string() + ": " + std::strerror(errno));
    if (!S_ISDIR(st.st_mode)) throw MessagingError(folder.string() + " is not a folder");
    if (st.st_uid != me) throw MessagingError(folder.string() + " belongs to another user");
    if ((st.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0)
        throw MessagingError("cannot make " + folder.string() + " private: " + std::strerror(errno));
}

std::string encodeWindowName(std::string_view name) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : name) {
        const auto b = static_cast<unsigned char>(c);
        const bool plain = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') ||
                           b == '_' || b == '-';
        if (plain) {
            out += c;
        } else {
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 15];
        }
    }
    return out;
}

fs::path classSocketPath(const fs::path& folder, std::string_view className) {
    return folder / (encodeWindowName(className) + ".class");
}

fs::path captionLinkPath(const fs::path& folder, std::string_view caption) {
    return folder / (encodeWindowName(caption) + ".caption");
}

fs::path instanceLockPath(const fs::path& folder, std::string_view className) {
    return folder / (encodeWindowName(className) + ".lock");
}

}  // namespace orn
