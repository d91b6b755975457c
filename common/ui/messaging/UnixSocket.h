// Small helpers over AF_UNIX SOCK_SEQPACKET sockets: one frame per packet, so a frame can never
// be split or run into the next one.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "common/ui/messaging/MessageFrame.h"

namespace orn {

// Owns one file descriptor.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(UniqueFd&& o) noexcept : fd_(o.release()) {}
    UniqueFd& operator=(UniqueFd&& o) noexcept;
    ~UniqueFd();
    int get() const { return fd_; }
    int release() {
        const int f = fd_;
        fd_ = -1;
        return f;
    }
    explicit operator bool() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// Non-blocking connection to the socket at path, or an invalid fd with errno set.
UniqueFd connectSeqPacket(const std::filesystem::path& path);
// Fills a sockaddr for path; false when the path does not fit.
bool fitsSocketAddress(const std::filesystem::path& path);
// As connectSeqPacket, and refused (EACCES) unless the listening process runs as this user.
UniqueFd connectSameUser(const std::filesystem::path& path);
// Whether a peer running as `uid` may be talked to, in either direction: only this process's
// own user, unless a check was set. Tests set one that counts their own user as another, so the
// refusals run without a second user.
bool peerUidAllowed(uid_t uid);
// Replaces the check (process-wide); an empty function restores the default.
void setPeerUidCheck(std::function<bool(uid_t)> check);
// The user id of the peer process, as the kernel recorded it at connect / listen time.
std::optional<uid_t> peerUid(int fd);

bool sendFrame(int fd, const MessageFrame& frame);

// One received packet. `size` is the packet's full length even when it was larger than a frame.
struct ReceivedPacket {
    enum class Status { Frame, Closed, WouldBlock, Malformed, Error } status;
    std::optional<MessageFrame> frame;
    long size = 0;
};
ReceivedPacket receiveFrame(int fd);

}  // namespace orn
