/*
 * Wraps AF_UNIX sequenced-packet sockets for the message layer. It connects without blocking,
 * refuses peers whose user id the process-wide check rejects, and moves one 32-byte frame per
 * packet without waiting. UniqueFd closes its descriptor when it is replaced or destroyed, so each
 * failure path only has to reset it.
 */
#include "common/ui/messaging/UnixSocket.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace orn {

UniqueFd& UniqueFd::operator=(UniqueFd&& o) noexcept {
    if (this != &o) {
        // The held descriptor is closed before the other one is taken; the self-check keeps a
        // self-move from closing the descriptor it would then keep.
        if (fd_ >= 0) ::close(fd_);
        fd_ = o.release();
    }
    return *this;
}

UniqueFd::~UniqueFd() {
    if (fd_ >= 0) ::close(fd_);
}

bool fitsSocketAddress(const std::filesystem::path& path) {
    // The path and its terminating NUL must both fit in sun_path, so the length must be strictly
    // less than the array.
    return path.native().size() < sizeof(sockaddr_un::sun_path);
}

UniqueFd connectSeqPacket(const std::filesystem::path& path) {
    if (!fitsSocketAddress(path)) {
        errno = ENAMETOOLONG;
        return UniqueFd();
    }
    UniqueFd fd(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd) return fd;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The NUL is copied as well; the length check above guarantees it fits.
    std::memcpy(addr.sun_path, path.c_str(), path.native().size() + 1);
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        // Resetting fd closes the socket, and close can overwrite errno, so connect's error is
        // saved and put back for the caller.
        const int err = errno;
        fd = UniqueFd();
        errno = err;
    }
    return fd;
}

namespace {
std::function<bool(uid_t)>& peerUidCheck() {
    // A function-local static, so it is constructed on first use; while empty, peerUidAllowed
    // falls back to comparing with this process's effective user.
    static std::function<bool(uid_t)> check;
    return check;
}
}  // namespace

bool peerUidAllowed(uid_t uid) {
    const auto& check = peerUidCheck();
    return check ? check(uid) : uid == ::geteuid();
}

void setPeerUidCheck(std::function<bool(uid_t)> check) { peerUidCheck() = std::move(check); }

UniqueFd connectSameUser(const std::filesystem::path& path) {
    UniqueFd fd = connectSeqPacket(path);
    const auto uid = fd ? peerUid(fd.get()) : std::nullopt;
    // A connected socket whose peer credentials cannot be read is refused in the same way as one
    // belonging to another user.
    if (fd && (!uid || !peerUidAllowed(*uid))) {
        fd = UniqueFd();
        errno = EACCES;
    }
    return fd;
}

std::optional<uid_t> peerUid(int fd) {
    ucred cred{};
    socklen_t len = sizeof cred;
    // A short credentials structure counts as unreadable.
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred) return std::nullopt;
    return cred.uid;
}

bool sendFrame(int fd, const MessageFrame& frame) {
    const auto bytes = encodeFrame(frame);
    // A partial or failed send counts as false. MSG_NOSIGNAL makes a closed peer fail with EPIPE
    // instead of raising SIGPIPE, and MSG_DONTWAIT makes a full peer queue fail at once.
    return ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT) ==
           static_cast<ssize_t>(bytes.size());
}

ReceivedPacket receiveFrame(int fd) {
    std::uint8_t buf[kFrameSize];
    // MSG_TRUNC reports the packet's real length and discards whatever did not fit.
    const ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT | MSG_TRUNC);
    // recv returning 0 is treated as the peer having closed.
    if (n == 0) return {ReceivedPacket::Status::Closed, std::nullopt, 0};
    if (n < 0) {
        // An interrupted call is reported like an empty queue, so the caller simply polls again.
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
            return {ReceivedPacket::Status::WouldBlock, std::nullopt, 0};
        return {ReceivedPacket::Status::Error, std::nullopt, 0};
    }
    // Because of MSG_TRUNC, n is the packet's full length. A 40-byte packet gives n = 40, which is
    // reported as Malformed with size 40.
    if (static_cast<std::size_t>(n) != kFrameSize) return {ReceivedPacket::Status::Malformed, std::nullopt, n};
    auto frame = decodeFrame(std::span<const std::uint8_t>(buf, kFrameSize));
    if (!frame) return {ReceivedPacket::Status::Malformed, std::nullopt, n};
    return {ReceivedPacket::Status::Frame, frame, n};
}

}  // namespace orn
