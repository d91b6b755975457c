#include "common/ui/messaging/InstanceLock.h"

#include "common/ui/messaging/EndpointFolder.h"
#include "common/ui/messaging/MessagingError.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace orn {

std::unique_ptr<InstanceLock> InstanceLock::tryAcquire(std::string_view className,
                                                       const std::filesystem::path& folder) {
    preparePrivateFolder(folder);
    const auto path = instanceLockPath(folder, className);
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) throw MessagingError("cannot open " + path.string() + ": " + std::strerror(errno));
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK) return nullptr;
        throw MessagingError("cannot lock " + path.string() + ": " + std::strerror(err));
    }
    return std::unique_ptr<InstanceLock>(new InstanceLock(fd));
}

std::unique_ptr<InstanceLock> InstanceLock::tryAcquire(std::string_view className) {
    return tryAcquire(className, defaultEndpointFolder());
}

// The file stays: removing it could let a third process lock a fresh file while a second one
// still holds the old one.
InstanceLock::~InstanceLock() { ::close(fd_); }

}  // namespace orn
