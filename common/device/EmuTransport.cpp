#include "common/device/EmuTransport.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <optional>
#include <stdexcept>

#include "common/device/EmuWire.h"
#include "common/device/HardwareIds.h"
#include "common/device/ReportDescriptor.h"
#include "common/storage/Paths.h"
#include "common/storage/PrivateFolder.h"

namespace orn {

namespace emuwire {
std::filesystem::path emuSocketFolder(bool create) {
    std::filesystem::path p = runtimeFolder() / "orn-hidemu";
    if (create) {
        if (const std::string problem = securePrivateFolder(p, true); !problem.empty())
            throw std::runtime_error("emulated mouse: " + problem);
    }
    return p;
}
}  // namespace emuwire

namespace {

using namespace emuwire;

// A reply must come within this time, as the kernel gives a USB control transfer (a feature
// report of a real mouse) five seconds: an emulator stopped for less is waited for, one that
// stays stopped or hangs is treated as a failing device.
constexpr int kReplyTimeoutMs = 5000;
// How long a listing waits for emulators that run but have not answered yet. A stopped one is
// not waited for at all.
constexpr std::chrono::milliseconds kProbeTimeout{50};

std::optional<ucred> peerOf(int fd) {
    ucred cred{};
    socklen_t len = sizeof cred;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred) return std::nullopt;
    return cred;
}

// Stopped by a signal or a debugger: it cannot answer until it is continued.
bool isStopped(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(in, line);
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos || close + 2 >= line.size()) return false;
    const char state = line[close + 2];
    return state == 'T' || state == 't';
}

// Connects and checks that the emulator runs as `owner`: another user must not pose as the mouse.
int connectTo(const std::filesystem::path& path, int& fd, uid_t owner = ::geteuid()) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string s = path.string();
    if (s.size() >= sizeof addr.sun_path) return ENAMETOOLONG;
    std::memcpy(addr.sun_path, s.c_str(), s.size() + 1);
    // Without waiting: a stopped emulator's queue of connections fills up, and a blocking connect
    // would then wait until it runs again.
    fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return errno;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) < 0 ||
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) < 0) {
        const int e = errno;
        ::close(fd);
        fd = -1;
        return e;
    }
    const std::optional<ucred> peer = peerOf(fd);
    if (!peer || peer->uid != owner) {
        ::close(fd);
        fd = -1;
        return EACCES;
    }
    return 0;
}

// Sends one request (type, sequence number, body) and waits for the reply of that type and
// sequence number, passing over input reports and replies to earlier requests. `reply` holds what
// follows the reply's header.
int exchange(int fd, std::uint8_t type, std::uint32_t sequence, std::span<const std::uint8_t> body,
             std::vector<std::uint8_t>& reply) {
    std::vector<std::uint8_t> request = header(type, sequence);
    request.insert(request.end(), body.begin(), body.end());
    if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) < 0) return errno;
    std::vector<std::uint8_t> frame(kMaxFrame);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kReplyTimeoutMs);
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{fd, POLLIN, 0};
        const int r = ::poll(&p, 1, static_cast<int>(std::max<std::int64_t>(left.count(), 0)));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return r == 0 ? ETIMEDOUT : errno;
        const ssize_t n = ::recv(fd, frame.data(), frame.size(), 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return ENODEV;
        const auto got = std::span(frame).first(static_cast<std::size_t>(n));
        if (got.size() >= kHeaderSize && got[0] == type + 0x20 && sequenceOf(got) == sequence) {
            reply.assign(got.begin() + kHeaderSize, got.end());
            return 0;
        }
    }
}

// The errno value that opens a reply, or EPROTO for a reply too short to hold one.
int replyErrno(const std::vector<std::uint8_t>& reply) { return reply.size() < 4 ? EPROTO : getI32(reply); }

class EmuConnection : public HidConnection {
public:
    explicit EmuConnection(int fd) : fd_(fd) {}
    ~EmuConnection() override { ::close(fd_); }

    int setFeature(std::span<const std::uint8_t> r) override { return simple(kSetFeature, r); }
    int writeOutput(std::span<const std::uint8_t> r) override { return simple(kWrite, r); }
    int getFeature(std::span<std::uint8_t> r) override {
        if (r.empty()) return EINVAL;
        std::vector<std::uint8_t> body;
        putU16(body, static_cast<unsigned>(r.size()));
        body.push_back(r[0]);
        std::vector<std::uint8_t> reply;
        if (const int e = call(kGetFeature, body, reply)) return e;
        if (const int e = replyErrno(reply)) return e;
        const std::size_t n = std::min(r.size(), reply.size() - 4);
        std::copy_n(reply.begin() + 4, n, r.begin());
        return 0;
    }
    int pollFd() const override { return fd_; }
    // The emulator serves a connection once it has accepted it; an answered request shows it has.
    bool waitUntilReceiving() override {
        std::vector<std::uint8_t> reply;
        return call(kInfo, {}, reply) == 0;
    }
    ReadResult readInput(std::span<std::uint8_t> buffer) override {
        ReadResult res;
        std::uint8_t frame[kMaxFrame];
        for (;;) {
            const ssize_t n = ::recv(fd_, frame, sizeof frame, MSG_DONTWAIT);
            if (n == 0) {
                res.gone = true;
                res.error = ENODEV;
                return res;
            }
            if (n < 0) {
                res.error = errno;
                res.gone = errno == ECONNRESET || errno == ENOTCONN;
                return res;
            }
            if (frame[0] != kInput) continue;  // late replies are of no interest to a reader
            res.size = std::min(buffer.size(), static_cast<std::size_t>(n - 1));
            std::copy_n(frame + 1, res.size, buffer.begin());
            return res;
        }
    }

private:
    int simple(std::uint8_t type, std::span<const std::uint8_t> r) {
        std::vector<std::uint8_t> reply;
        if (const int e = call(type, r, reply)) return e;
        return replyErrno(reply);
    }
    // One request. After a request went unanswered for the whole wait, the emulator is taken as
    // hung: later calls fail at once, without a wait of their own, until that reply has come.
    int call(std::uint8_t type, std::span<const std::uint8_t> body, std::vector<std::uint8_t>& reply) {
        if (unanswered_ && !caughtUp()) return ETIMEDOUT;
        const std::uint32_t sequence = nextSequence_++;
        const int e = exchange(fd_, type, sequence, body, reply);
        if (e == ETIMEDOUT) unanswered_ = sequence;
        return e;
    }
    // Takes the replies that came meanwhile; true once the unanswered request's is among them.
    bool caughtUp() {
        std::uint8_t frame[kMaxFrame];
        for (;;) {
            const ssize_t n = ::recv(fd_, frame, sizeof frame, MSG_DONTWAIT);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            const auto got = std::span<const std::uint8_t>(frame, static_cast<std::size_t>(n));
            if (got.size() >= kHeaderSize && got[0] != kInput && sequenceOf(got) == *unanswered_) {
                unanswered_.reset();
                return true;
            }
        }
    }
    int fd_;
    std::uint32_t nextSequence_ = 1;
    std::optional<std::uint32_t> unanswered_;
};

}  // namespace

EmuTransport::EmuTransport() : EmuTransport(emuSocketFolder(false)) {}
EmuTransport::EmuTransport(std::filesystem::path folder, std::optional<uid_t> owner)
    : folder_(std::move(folder)), owner_(owner.value_or(::geteuid())) {}

EmuTransport::~EmuTransport() {
    for (auto& [path, k] : known_)
        if (k.pendingFd >= 0) ::close(k.pendingFd);
}

bool EmuTransport::owns(const std::string& path) const {
    return std::filesystem::path(path).parent_path() == folder_;
}

namespace {

// The interface an emulator described in its answer to kInfo (the answer after its header).
HidInterfaceInfo describe(const std::string& path, std::span<const std::uint8_t> reply) {
    HidInterfaceInfo info;
    info.path = path;
    info.reportDescriptor.assign(reply.begin() + 5, reply.end());
    HidIdentity id;
    id.vendor = static_cast<std::uint16_t>(reply[0] | reply[1] << 8);
    id.product = static_cast<std::uint16_t>(reply[2] | reply[3] << 8);
    id.interfaceNumber = reply[4];
    const HidDescriptorInfo parsed = parseReportDescriptor(info.reportDescriptor);
    if (!parsed.collections.empty()) {
        id.usagePage = parsed.collections.front().usagePage;
        id.usage = parsed.collections.front().usage;
    }
    info.hardwareIds = synthesiseHardwareIds(id);
    return info;
}

}  // namespace

std::vector<HidInterfaceInfo> EmuTransport::enumerate() {
    auto forget = [](Known& k) {
        if (k.pendingFd >= 0) ::close(k.pendingFd);
        k.pendingFd = -1;
        k.awaited = false;
    };
    std::vector<HidInterfaceInfo> out;
    // A folder another user could reach may hold sockets of theirs: none of them is trusted.
    if (!securePrivateFolder(folder_, false, owner_).empty()) {
        for (auto& [path, k] : known_) forget(k);
        known_.clear();
        return out;
    }
    std::map<std::string, std::uint64_t> sockets;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder_, ec)) {
        struct stat st {};
        if (e.path().extension() == kSocketSuffix && ::stat(e.path().c_str(), &st) == 0)
            sockets.emplace(e.path().string(), st.st_ino);
    }
    for (auto it = known_.begin(); it != known_.end();) {
        const auto s = sockets.find(it->first);
        if (s != sockets.end() && s->second == it->second.inode) {
            ++it;
            continue;
        }
        forget(it->second);
        it = known_.erase(it);
    }
    // New sockets are all asked at once; the answers are collected below.
    for (const auto& [path, inode] : sockets) {
        if (known_.count(path)) continue;
        int fd = -1;
        if (connectTo(path, fd, owner_) != 0) continue;  // left behind by a killed emulator, or not ours
        const std::vector<std::uint8_t> req = header(kInfo, 0);
        if (::send(fd, req.data(), req.size(), MSG_NOSIGNAL) < 0) {
            ::close(fd);
            continue;
        }
        const std::optional<ucred> peer = peerOf(fd);
        known_[path] = Known{inode, {}, fd, !peer || !isStopped(peer->pid)};
    }
    const auto deadline = std::chrono::steady_clock::now() + kProbeTimeout;
    std::vector<std::uint8_t> reply(kMaxFrame);
    for (;;) {
        std::vector<pollfd> fds;
        std::vector<std::pair<const std::string*, Known*>> asked;
        bool awaiting = false;
        for (auto& [path, k] : known_) {
            if (k.pendingFd < 0) continue;
            fds.push_back({k.pendingFd, POLLIN, 0});
            asked.emplace_back(&path, &k);
            awaiting = awaiting || k.awaited;
        }
        if (fds.empty()) break;
        // Answers already there are always taken; only running emulators just asked are waited for.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        const int r = ::poll(fds.data(), fds.size(), awaiting ? static_cast<int>(std::max<std::int64_t>(left.count(), 0)) : 0);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        for (std::size_t i = 0; i < fds.size(); ++i) {
            if (fds[i].revents == 0) continue;
            Known& k = *asked[i].second;
            const ssize_t n = ::recv(k.pendingFd, reply.data(), reply.size(), MSG_DONTWAIT);
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (n >= static_cast<ssize_t>(kHeaderSize + 5) && reply[0] == kInfo + 0x20) {
                k.info = describe(*asked[i].first, std::span(reply).subspan(kHeaderSize, static_cast<std::size_t>(n) - kHeaderSize));
            } else if (n > 0) {
                continue;  // an input report sent to every client before the answer
            }
            // Answered, or gone without an answer (then never listed until its socket changes).
            forget(k);
        }
    }
    // One that did not answer in time is not waited for again.
    for (auto& [path, k] : known_) k.awaited = false;
    for (const auto& [path, k] : known_)
        if (k.pendingFd < 0 && !k.info.path.empty()) out.push_back(k.info);
    return out;
}

std::unique_ptr<HidConnection> EmuTransport::open(const std::string& path, int& error) {
    int fd = -1;
    error = connectTo(path, fd, owner_);
    if (error != 0) return nullptr;
    return std::make_unique<EmuConnection>(fd);
}

int emuRequest(const std::filesystem::path& socket, std::span<const std::uint8_t> request) {
    if (request.empty()) return EINVAL;
    int fd = -1;
    if (const int e = connectTo(socket, fd)) return e;
    std::vector<std::uint8_t> reply;
    int e = exchange(fd, request[0], 1, request.subspan(1), reply);
    if (e == 0) e = replyErrno(reply);
    ::close(fd);
    return e;
}

}  // namespace orn
