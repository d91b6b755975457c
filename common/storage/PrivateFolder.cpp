/*
 * Checks a per-user folder in order: the parent's owner, then the folder itself (optionally
 * created), then its mode, which is tightened when too open. The first failed check's message is
 * returned, and the two-argument form checks against the effective user.
 */
#include "common/storage/PrivateFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace orn {

std::string securePrivateFolder(const std::filesystem::path& folder, bool create, uid_t owner) {
    struct stat parent {};
    if (::stat(folder.parent_path().c_str(), &parent) != 0)
        return "cannot reach " + folder.parent_path().string() + ": " + std::strerror(errno);
    // A root-owned parent, such as /tmp or /run/user, is accepted.
    if (parent.st_uid != owner && parent.st_uid != 0) return folder.parent_path().string() + " belongs to another user";

    // EEXIST is tolerated, so a folder that is already there goes on to the checks below.
    if (create && ::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return "cannot create " + folder.string() + ": " + std::strerror(errno);
    struct stat st {};
    // lstat does not follow a symbolic link, so a link in the folder's place fails the S_ISDIR
    // test.
    if (::lstat(folder.c_str(), &st) != 0) return "cannot reach " + folder.string() + ": " + std::strerror(errno);
    if (!S_ISDIR(st.st_mode)) return folder.string() + " is not a folder";
    if (st.st_uid != owner) return folder.string() + " belongs to another user";
    // Any group or other bit leads to chmod: 0755 becomes 0700.
    if ((st.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0)
        return "cannot make " + folder.string() + " private: " + std::strerror(errno);
    return {};
}

std::string securePrivateFolder(const std::filesystem::path& folder, bool create) {
    return securePrivateFolder(folder, create, ::geteuid());
}

}  // namespace orn
