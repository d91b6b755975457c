/*
 * Serves one window's Unix seqpacket socket through a single epoll set that also watches an
 * eventfd for wake-ups and a timerfd for sweeps, so the owner only polls fd(). The constructor
 * claims the class socket and caption link under a folder-wide flock, replacing what dead programs
 * left, and the destructor removes them only while they are still its own. Each accepted
 * connection carries one frame: a send is answered at once through the handler, and a post is
 * queued for deliverQueuedPosts. send() waits for the reply while answering incoming sends, and
 * sendDepth_ holds posts back until the outermost send returns.
 */
#include "common/ui/messaging/LocalEndpoint.h"

#include "common/ui/messaging/EndpointFolder.h"
#include "common/ui/messaging/MessagingError.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/timerfd.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace orn {

namespace fs = std::filesystem;

namespace {
// Epoll ids 0 to 2 name the fixed descriptors; connection ids start at nextId_ (3), so the two
// ranges never meet.
constexpr std::uint64_t kListenId = 0;
constexpr std::uint64_t kWakeId = 1;
constexpr std::uint64_t kTimerId = 2;
// A connection is opened per message and lives for microseconds; more than this many at once
// are idle peers, and the oldest makes room for a new one.
constexpr std::size_t kMaxConnections = 64;
// Period of the sweep timer while connections or warning bursts are pending; sweep() turns 250 ms
// into {0 s, 250000000 ns}.
constexpr auto kSweepEvery = std::chrono::milliseconds(250);
constexpr auto kBurstQuiet = std::chrono::seconds(2);

// errno is read at the call, so callers build the text before any further system call.
std::string errnoText(const std::string& what, const fs::path& path) {
    return what + " " + path.string() + ": " + std::strerror(errno);
}

// Serialises creating and removing endpoint files between processes.
class FolderGuard {
public:
    // Blocks until the exclusive flock on .endpoints.lock is granted, and it is held while fd_
    // stays open; when the file cannot be opened, no lock is taken.
    explicit FolderGuard(const fs::path& folder)
        : fd_(::open((folder / ".endpoints.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600)) {
        if (fd_) ::flock(fd_.get(), LOCK_EX);
    }

private:
    UniqueFd fd_;
};

// Level-triggered EPOLLIN keeps a source reported until it is drained; the id in data.u64 tells
// serveReady which descriptor fired.
void addToEpoll(int epoll, int fd, std::uint64_t id) {
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.u64 = id;
    if (::epoll_ctl(epoll, EPOLL_CTL_ADD, fd, &ev) != 0)
        throw MessagingError(std::string("epoll_ctl: ") + std::strerror(errno));
}
}  // namespace

// The path and the descriptors are checked before any file is touched, so a failure there leaves
// the folder as it was.
LocalEndpoint::LocalEndpoint(Options options, MessageHandler handler)
    : options_(std::move(options)),
      handler_(std::move(handler)),
      bursts_([this](const std::string& text) { warn(text); }, kBurstQuiet) {
    if (options_.folder.empty()) options_.folder = defaultEndpointFolder();
    if (options_.className.empty()) throw MessagingError("an endpoint needs a class name");
    preparePrivateFolder(options_.folder);
    socketPath_ = classSocketPath(options_.folder, options_.className);
    if (!fitsSocketAddress(socketPath_)) throw MessagingError("endpoint path too long: " + socketPath_.string());

    epoll_ = UniqueFd(::epoll_create1(EPOLL_CLOEXEC));
    wake_ = UniqueFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    listen_ = UniqueFd(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    timer_ = UniqueFd(::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK));
    if (!epoll_ || !wake_ || !listen_ || !timer_) throw MessagingError(std::string("endpoint set-up: ") + std::strerror(errno));

    // The guard spans the check, unlink, bind and link, so two starting programs cannot both take
    // the same class.
    FolderGuard guard(options_.folder);
    struct stat st {};
    if (::lstat(socketPath_.c_str(), &st) == 0) {
        // A socket that still accepts a connection belongs to a live program; anything else at the
        // path, whether a dead socket or another kind of file, is treated as stale.
        if (S_ISSOCK(st.st_mode) && connectSeqPacket(socketPath_))
            throw MessagingError("another running program owns " + socketPath_.string());
        warn("replacing the stale endpoint " + socketPath_.string());
        if (::unlink(socketPath_.c_str()) != 0) throw MessagingError(errnoText("cannot remove", socketPath_));
    }
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, socketPath_.c_str(), socketPath_.native().size() + 1);
    if (::bind(listen_.get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0)
        throw MessagingError(errnoText("cannot bind", socketPath_));
    if (::listen(listen_.get(), SOMAXCONN) != 0) throw MessagingError(errnoText("cannot listen on", socketPath_));
    // The inode lets removeFiles tell later whether the file at the path is still this one.
    if (::lstat(socketPath_.c_str(), &st) == 0) socketInode_ = st.st_ino;

    if (!options_.caption.empty()) {
        captionPath_ = captionLinkPath(options_.folder, options_.caption);
        // The link is made under a per-process temporary name and renamed over the caption path,
        // so the caption link is replaced in one step and is never briefly missing; its target is
        // the bare socket file name, which resolves inside the folder.
        const fs::path tmp = options_.folder / (".link-" + std::to_string(::getpid()));
        ::unlink(tmp.c_str());
        if (::symlink(socketPath_.filename().c_str(), tmp.c_str()) != 0 ||
            ::rename(tmp.c_str(), captionPath_.c_str()) != 0) {
            // A throwing constructor runs no destructor, so the socket bound above is removed here
            // by hand.
            const std::string text = errnoText("cannot create", captionPath_);
            ::unlink(tmp.c_str());
            ::unlink(socketPath_.c_str());
            throw MessagingError(text);
        }
    }

    addToEpoll(epoll_.get(), listen_.get(), kListenId);
    addToEpoll(epoll_.get(), wake_.get(), kWakeId);
    addToEpoll(epoll_.get(), timer_.get(), kTimerId);
}

LocalEndpoint::~LocalEndpoint() {
    // Takes the folder lock so that the removal cannot interleave with a successor's check and
    // bind.
    FolderGuard guard(options_.folder);
    removeFiles();
}

// Only files that are still this endpoint's: a successor may already have replaced them.
void LocalEndpoint::removeFiles() {
    struct stat st {};
    // A failed lstat or a different inode means a successor owns the path, and the caption link is
    // then left alone too.
    if (::lstat(socketPath_.c_str(), &st) != 0 || st.st_ino != socketInode_) return;
    ::unlink(socketPath_.c_str());
    if (!captionPath_.empty()) {
        std::error_code ec;
        // A failed read gives an empty path, which never equals the socket's file name.
        if (fs::read_symlink(captionPath_, ec) == socketPath_.filename()) ::unlink(captionPath_.c_str());
    }
}

void LocalEndpoint::warn(const std::string& text) const {
    if (options_.warn) {
        options_.warn(text);
    } else {
        std::fprintf(stderr, "%s: %s\n", options_.className.c_str(), text.c_str());
    }
}

// Posts are delivered only when no send() is waiting; a dispatch reached from a handler during a
// send leaves them queued.
void LocalEndpoint::dispatch() { serveReady(sendDepth_ == 0); }

void LocalEndpoint::serveReady(bool deliverPosts) {
    // Bounded rounds; level-triggered readiness brings the caller back for the rest.
    for (int round = 0; round < 8; ++round) {
        epoll_event events[16];
        // Timeout 0 only collects what is ready: at most 8 rounds of 16 events, 128 in all, per
        // call.
        const int n = ::epoll_wait(epoll_.get(), events, 16, 0);
        if (n <= 0) break;
        for (int i = 0; i < n; ++i) {
            const std::uint64_t id = events[i].data.u64;
            if (id == kListenId) {
                acceptPending();
            } else if (id == kWakeId) {
                std::uint64_t count = 0;
                // Reading empties the eventfd counter so it stops reporting; the wake only serves
                // to bring the owner here, so that queued posts are delivered below.
                [[maybe_unused]] const auto r = ::read(wake_.get(), &count, sizeof count);
            } else if (id == kTimerId) {
                std::uint64_t count = 0;
                [[maybe_unused]] const auto r = ::read(timer_.get(), &count, sizeof count);
                sweep();
            } else {
                serveConnection(id);  // ids closed by a nested dispatch are skipped inside
            }
        }
    }
    if (deliverPosts) deliverQueuedPosts();
}

void LocalEndpoint::acceptPending() {
    for (;;) {
        UniqueFd fd(::accept4(listen_.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
        if (!fd) break;
        const auto uid = peerUid(fd.get());
        if (!uid || !peerUidAllowed(*uid)) {
            warnOften("refused messages from other users",
                      "refused a message from user id " + (uid ? std::to_string(*uid) : std::string("?")));
            continue;
        }
        if (connections_.size() >= kMaxConnections) {
            // The oldest gives way, once what it holds, if anything, is served.
            const std::uint64_t oldest = connections_.begin()->first;
            // A frame already waiting on the oldest connection is answered rather than lost; if
            // none was waiting, serveConnection stops at WouldBlock and the entry is still there.
            serveConnection(oldest);
            if (connections_.contains(oldest)) {
                closeConnection(oldest);
                warnOften("connections closed to make room",
                          "more than " + std::to_string(kMaxConnections) +
                              " connections at once; closing the oldest, which sent nothing");
            }
        }
        const std::uint64_t id = nextId_++;
        addToEpoll(epoll_.get(), fd.get(), id);
        connections_.emplace(id, Connection{std::move(fd), std::chrono::steady_clock::now()});
    }
    // Sweeping arms the timer now that connections exist, so idle ones get closed.
    sweep();
}

void LocalEndpoint::closeConnection(std::uint64_t id) {
    auto it = connections_.find(id);
    if (it == connections_.end()) return;
    ::epoll_ctl(epoll_.get(), EPOLL_CTL_DEL, it->second.fd.get(), nullptr);
    connections_.erase(it);
}

void LocalEndpoint::sweep() {
    const auto now = std::chrono::steady_clock::now();
    for (auto it = connections_.begin(); it != connections_.end();) {
        const auto id = (it++)->first;  // closing erases the entry
        // A connection accepted at t is closed by the first sweep at or after t + 2000 ms.
        if (now - connections_.at(id).since < kIdleClose) continue;
        closeConnection(id);
        warnOften("idle connections closed", "closed a connection that sent nothing for " +
                                                 std::to_string(kIdleClose.count()) + " ms");
    }
    bursts_.flush(now);
    const bool needed = !connections_.empty() || bursts_.counting();
    // The timerfd is set only when the need changes: a 250 ms period while needed, and the
    // all-zero itimerspec disarms it otherwise.
    if (needed == timerArmed_) return;
    itimerspec period{};
    if (needed) {
        const auto ns = std::chrono::nanoseconds(kSweepEvery).count();
        period.it_value = {static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
        period.it_interval = period.it_value;
    }
    ::timerfd_settime(timer_.get(), 0, &period, nullptr);
    timerArmed_ = needed;
}

void LocalEndpoint::warnOften(const std::string& kind, const std::string& text) { bursts_.warn(kind, text); }

void LocalEndpoint::serveConnection(std::uint64_t id) {
    auto it = connections_.find(id);
    if (it == connections_.end()) return;
    // WouldBlock means the peer has connected but not written yet; the connection waits for a
    // later event or for the idle sweep.
    const ReceivedPacket packet = receiveFrame(it->second.fd.get());
    if (packet.status == ReceivedPacket::Status::WouldBlock) return;
    // One frame per connection: it leaves the set before the handler runs, since the handler may
    // send and so dispatch again.
    UniqueFd fd = std::move(it->second.fd);
    connections_.erase(it);
    ::epoll_ctl(epoll_.get(), EPOLL_CTL_DEL, fd.get(), nullptr);

    if (packet.status == ReceivedPacket::Status::Malformed ||
        (packet.status == ReceivedPacket::Status::Frame && packet.frame->kind == FrameKind::Reply)) {
        warnOften("malformed messages dropped",
                  "dropped a malformed message of " + std::to_string(packet.size) + " bytes");
        return;
    }
    if (packet.status != ReceivedPacket::Status::Frame) return;  // a probe, or the peer went away

    const MessageFrame& f = *packet.frame;
    const WindowMessage message{f.message, f.wParam, f.lParam};
    if (f.kind == FrameKind::Post) {
        // Queued under the lock because postToSelf may push from another thread; the handler runs
        // later, in deliverQueuedPosts.
        std::lock_guard lock(queueLock_);
        posted_.push_back(message);
        return;
    }
    const std::int64_t result = handler_ ? handler_(message) : 0;
    sendFrame(fd.get(), {FrameKind::Reply, f.message, result, 0});  // a sender that gave up is no fault
}

void LocalEndpoint::deliverQueuedPosts() {
    // One message is taken per round, and the lock is released before the handler runs, so a
    // handler may call postToSelf without blocking on queueLock_; its posts join this same loop.
    for (;;) {
        WindowMessage message;
        {
            std::lock_guard lock(queueLock_);
            if (posted_.empty()) return;
            message = posted_.front();
            posted_.pop_front();
        }
        if (handler_) handler_(message);
    }
}

void LocalEndpoint::postToSelf(const WindowMessage& message) {
    // Through the socket, so that it keeps its place among posts from other programs.
    if (postMessage(address(), message)) return;
    {
        // The socket post failed, so the message is queued directly and wake() makes fd() readable
        // for dispatch to deliver it.
        std::lock_guard lock(queueLock_);
        posted_.push_back(message);
    }
    wake();
}

void LocalEndpoint::wake() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto r = ::write(wake_.get(), &one, sizeof one);
}

std::optional<std::int64_t> LocalEndpoint::send(const WindowAddress& to, const WindowMessage& m, int timeoutMs) {
    // A peer that is gone or runs as another user gives no descriptor, and send returns empty
    // without waiting.
    UniqueFd fd = connectSameUser(to.socket);
    if (!fd || !sendFrame(fd.get(), {FrameKind::Send, m.message, m.wParam, m.lParam})) return std::nullopt;

    struct DepthGuard {
        LocalEndpoint& e;
        explicit DepthGuard(LocalEndpoint& ep) : e(ep) { ++e.sendDepth_; }
        ~DepthGuard() {
            // Posts that came in meanwhile are due now; wake the owner's loop for them.
            if (--e.sendDepth_ == 0) {
                bool pending;
                {
                    std::lock_guard lock(e.queueLock_);
                    pending = !e.posted_.empty();
                }
                // serveReady(false) may already have consumed the epoll events of these posts, so
                // without this wake they could wait for some unrelated event.
                if (pending) e.wake();
            }
        }
    } depth(*this);

    // A negative timeout counts as 0, so the first pass finds no time left, warns and returns
    // empty, while the frame already sent stays with the peer.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    for (;;) {
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            warn(unansweredText(to, m, timeoutMs));
            return std::nullopt;
        }
        pollfd p[2] = {{fd.get(), POLLIN, 0}, {epoll_.get(), POLLIN, 0}};
        // A failed poll, such as one interrupted by a signal, is retried with the remaining time
        // recomputed.
        if (::poll(p, 2, static_cast<int>(left.count())) < 0) continue;
        if (p[0].revents != 0) {
            const ReceivedPacket r = receiveFrame(fd.get());
            if (r.status == ReceivedPacket::Status::WouldBlock) continue;
            // Only a Reply carries a result, in its wParam; any other frame or a closed connection
            // ends the wait empty.
            if (r.status == ReceivedPacket::Status::Frame && r.frame->kind == FrameKind::Reply) return r.frame->wParam;
            return std::nullopt;
        }
        // Incoming sends are answered during the wait, so a peer that sends back from its handler
        // gets an answer; false keeps posts queued.
        if (p[1].revents != 0) serveReady(false);
    }
}

}  // namespace orn
