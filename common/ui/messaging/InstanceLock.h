// Single-instance lock: an advisory lock on a file named after the main window class. The kernel
// drops it when the process ends, however it ends, so a crash never leaves a stale lock.
#pragma once

#include <filesystem>
#include <memory>
#include <string_view>

namespace orn {

class InstanceLock {
public:
    // Null when another process holds the lock. Throws MessagingError when the folder or the
    // lock file cannot be used.
    static std::unique_ptr<InstanceLock> tryAcquire(std::string_view className,
                                                    const std::filesystem::path& folder);
    static std::unique_ptr<InstanceLock> tryAcquire(std::string_view className);
    ~InstanceLock();

    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

private:
    explicit InstanceLock(int fd) : fd_(fd) {}
    int fd_;
};

}  // namespace orn
