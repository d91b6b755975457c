/*
 * Reserves the mouse for one transaction, first within this process and then across programs. The
 * constructor takes a process-wide hold: a mutex, a condition variable and a nesting count for the
 * owning thread. It then polls a non-blocking flock on LockFile() until the deadline. On success
 * it writes the program name and pid into the file so that a waiter that gives up can name the
 * holder. The destructor undoes one nesting level and frees the file on the last one. Callers must
 * check held() before any device call.
 */
#include "common/device/DeviceTransaction.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <thread>

#include "common/device/DeviceProtocol.h"
#include "common/storage/Paths.h"
#include "common/storage/PrivateFolder.h"

namespace orn {

namespace {

// Pause between non-blocking flock attempts; a 30 s wait makes at most about 3000 attempts.
constexpr std::chrono::milliseconds kPoll{10};

// The process's share: one thread holds the file lock at a time, nesting counted.
struct ProcessHold {
    std::mutex m;
    std::condition_variable freed;
    std::thread::id owner;
    int depth = 0;
    int fd = -1;
};

ProcessHold& processHold() {
    // One hold per process, built on first use and shared by every thread.
    static ProcessHold h;
    return h;
}

std::string programName() {
    std::ifstream in("/proc/self/comm");
    std::string name;
    std::getline(in, name);
    return name.empty() ? "a program" : name;
}

std::string holderOf(int fd) {
    char buf[256] = {};
    // pread reads from offset 0 without moving the file offset and leaves room for the zero
    // already in buf; a failed or empty read gives "another program".
    const ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
    std::string s(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\0')) s.pop_back();
    return s.empty() ? "another program" : s;
}

std::string describeBusy(const std::string& holder, std::chrono::milliseconds waited) {
    char secs[32];
    // One decimal place of seconds, e.g. 1500 ms gives "1.5".
    std::snprintf(secs, sizeof secs, "%.1f", static_cast<double>(waited.count()) / 1000.0);
    return "The mouse is busy: " + holder + " is using it (waited " + secs +
           " s). Nothing was sent; try again when it has finished.";
}

}  // namespace

std::chrono::milliseconds DeviceTransaction::DefaultWait() {
    if (const char* v = std::getenv("ORN_DEVICE_WAIT_MS"); v && *v) {
        char* end = nullptr;
        const long ms = std::strtol(v, &end, 10);
        // Only a whole base-10, non-negative value counts; "10ms" or "-5" fall back to
        // kDefaultWait.
        if (end && *end == '\0' && ms >= 0) return std::chrono::milliseconds(ms);
    }
    return kDefaultWait;
}

std::filesystem::path DeviceTransaction::LockFile() {
    const USAGE_AND_PAGE c = MouseCollection();
    char name[40];
    std::snprintf(name, sizeof name, "mouse-%04X-%04X.lock", c.UsagePage & 0xFFFFu, c.Usage & 0xFFFFu);
    return runtimeFolder() / "orn" / name;
}

DeviceTransaction::DeviceTransaction(std::chrono::milliseconds wait) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const auto deadline = start + wait;
    ProcessHold& h = processHold();
    std::unique_lock lock(h.m);
    const auto self = std::this_thread::get_id();
    // A nested hold by the owning thread only counts up; the file is already locked.
    if (h.depth > 0 && h.owner == self) {
        ++h.depth;
        held_ = true;
        return;
    }
    // Other threads wait until the depth is back to zero; on timeout held_ stays false.
    if (!h.freed.wait_until(lock, deadline, [&] { return h.depth == 0; })) {
        busy_ = describeBusy("another part of this program", wait);
        return;
    }
    // Taken for this process now; other threads wait on `freed` while the file lock is sought.
    h.owner = self;
    // Depth 1 marks the hold taken before the mutex is released, so other threads keep waiting
    // while this one polls the file without blocking them on the mutex.
    h.depth = 1;
    lock.unlock();
    const std::filesystem::path file = LockFile();
    std::string problem = securePrivateFolder(file.parent_path(), true);
    int fd = -1;
    if (problem.empty()) {
        // O_NOFOLLOW refuses a symbolic link at the lock path; the mode lets only the owner read
        // or write it.
        fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) problem = "cannot open " + file.string() + ": " + std::strerror(errno);
    }
    bool taken = false;
    while (fd >= 0) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            taken = true;
            break;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            problem = "cannot lock " + file.string() + ": " + std::strerror(errno);
            break;
        }
        // The deadline is checked after an attempt, so even a zero wait tries once.
        if (Clock::now() >= deadline) {
            busy_ = describeBusy(holderOf(fd), std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start));
            break;
        }
        std::this_thread::sleep_for(kPoll);
    }
    if (taken) {
        // Who holds the mouse, for a waiter that gives up.
        const std::string who = programName() + " (pid " + std::to_string(::getpid()) + ")\n";
        // Truncating first leaves no tail of a longer name written earlier.
        if (::ftruncate(fd, 0) == 0 && ::pwrite(fd, who.data(), who.size(), 0) < 0) {
        }
    } else {
        // A timeout message set above is kept; otherwise the open or lock error is reported.
        if (busy_.empty()) busy_ = "The mouse cannot be reserved for this program: " + problem;
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    lock.lock();
    if (taken) {
        h.fd = fd;
        held_ = true;
    } else {
        // Failure gives up the process hold and wakes the threads waiting for it.
        h.depth = 0;
        h.freed.notify_all();
    }
}

DeviceTransaction::~DeviceTransaction() {
    if (!held_) return;
    ProcessHold& h = processHold();
    std::lock_guard lock(h.m);
    // Inner holds only count down; the outermost one releases the file.
    if (--h.depth > 0) return;
    // Emptied first, so a later waiter never names a program that has finished.
    if (::ftruncate(h.fd, 0) != 0) {
    }
    ::close(h.fd);  // releases the flock
    h.fd = -1;
    h.freed.notify_all();
}

}  // namespace orn
