#include "common/device/EmuTransport.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "common/device/EmuWire.h"
#include "common/device/HardwareIds.h"
#include "common/device/ReportDescriptor.h"
#include "common/storage/Paths.h"

namespace orn {

namespace emuwire {
std::filesystem::path emuSocketFolder(bool create) {
    std::filesystem::path p = runtimeFolder() / "orn-hidemu";
    if (create) ::mkdir(p.c_str(), 0700);
    return p;
}
}  // namespace emuwire

namespace {

using namespace emuwire;

// A reply must come within this time; an emulator that hangs is treated as a failing device.
constexpr int kReplyTimeoutMs = 3000;

int connectTo(const std::filesystem::path& path, int& fd) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string s = path.string();
    if (s.size() >= sizeof addr.sun_path) return ENAMETOOLONG;
    std::memcpy(addr.sun_path, s.c_str(), s.size() + 1);
    fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd < 0) return errno;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) < 0) {
        const int e = errno;
        ::close(fd);
        fd = -1;
        return e;
    }
    return 0;
}

// Sends one request and waits for the reply of type `replyType`, passing over input reports.
int exchange(int fd, std::span<const std::uint8_t> request, std::uint8_t replyType, std::vector<std::uint8_t>& reply) {
    if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) < 0) return errno;
    reply.resize(kMaxFrame);
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        const int r = ::poll(&p, 1, kReplyTimeoutMs);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return r == 0 ? ETIMEDOUT : errno;
        const ssize_t n = ::recv(fd, reply.data(), reply.size(), 0);
        if (n < 0) return errno == EINTR ? 0 : errno;
        if (n == 0) return ENODEV;
        if (reply[0] == replyType) {
            reply.resize(static_cast<std::size_t>(n));
            return 0;
        }
    }
}

class EmuConnection : public HidConnection {
public:
    explicit EmuConnection(int fd) : fd_(fd) {}
    ~EmuConnection() override { ::close(fd_); }

    int setFeature(std::span<const std::uint8_t> r) override { return simple(kSetFeature, r); }
    int writeOutput(std::span<const std::uint8_t> r) override { return simple(kWrite, r); }
    int getFeature(std::span<std::uint8_t> r) override {
        if (r.empty()) return EINVAL;
        std::vector<std::uint8_t> req{kGetFeature};
        putU16(req, static_cast<unsigned>(r.size()));
        req.push_back(r[0]);
        std::vector<std::uint8_t> reply;
        if (const int e = exchange(fd_, req, kGetFeature + 0x20, reply)) return e;
        if (reply.size() < 5) return EPROTO;
        if (const int e = getI32(std::span(reply).subspan(1))) return e;
        const std::size_t n = std::min(r.size(), reply.size() - 5);
        std::copy_n(reply.begin() + 5, n, r.begin());
        return 0;
    }
    int pollFd() const override { return fd_; }
    // The emulator serves a connection once it has accepted it; an answered request shows it has.
    bool waitUntilReceiving() override {
        const std::uint8_t req[] = {kInfo};
        std::vector<std::uint8_t> reply;
        return exchange(fd_, req, kInfo + 0x20, reply) == 0;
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
        std::vector<std::uint8_t> req{type};
        req.insert(req.end(), r.begin(), r.end());
        std::vector<std::uint8_t> reply;
        if (const int e = exchange(fd_, req, type + 0x20, reply)) return e;
        return reply.size() < 5 ? EPROTO : getI32(std::span(reply).subspan(1));
    }
    int fd_;
};

}  // namespace

EmuTransport::EmuTransport() : folder_(emuSocketFolder(false)) {}
EmuTransport::EmuTransport(std::filesystem::path folder) : folder_(std::move(folder)) {}

bool EmuTransport::owns(const std::string& path) const {
    return std::filesystem::path(path).parent_path() == folder_;
}

std::vector<HidInterfaceInfo> EmuTransport::enumerate() {
    std::vector<HidInterfaceInfo> out;
    std::error_code ec;
    std::vector<std::pair<std::string, std::uint64_t>> sockets;
    for (const auto& e : std::filesystem::directory_iterator(folder_, ec)) {
        struct stat st {};
        if (e.path().extension() == kSocketSuffix && ::stat(e.path().c_str(), &st) == 0)
            sockets.emplace_back(e.path().string(), st.st_ino);
    }
    std::sort(sockets.begin(), sockets.end());
    std::vector<std::pair<std::string, Known>> known;
    for (const auto& [path, inode] : sockets) {
        auto it = std::find_if(known_.begin(), known_.end(),
                               [&p = path, i = inode](const auto& k) { return k.first == p && k.second.inode == i; });
        if (it != known_.end()) {
            known.push_back(std::move(*it));
            out.push_back(known.back().second.info);
            continue;
        }
        int fd = -1;
        if (connectTo(path, fd) != 0) continue;  // left behind by an emulator that was killed
        const std::uint8_t req[] = {kInfo};
        std::vector<std::uint8_t> reply;
        if (exchange(fd, req, kInfo + 0x20, reply) == 0 && reply.size() >= 6) {
            HidInterfaceInfo info;
            info.path = path;
            info.reportDescriptor.assign(reply.begin() + 6, reply.end());
            HidIdentity id;
            id.vendor = static_cast<std::uint16_t>(reply[1] | reply[2] << 8);
            id.product = static_cast<std::uint16_t>(reply[3] | reply[4] << 8);
            id.interfaceNumber = reply[5];
            const HidDescriptorInfo parsed = parseReportDescriptor(info.reportDescriptor);
            if (!parsed.collections.empty()) {
                id.usagePage = parsed.collections.front().usagePage;
                id.usage = parsed.collections.front().usage;
            }
            info.hardwareIds = synthesiseHardwareIds(id);
            out.push_back(info);
            known.push_back({path, Known{inode, std::move(info)}});
        }
        ::close(fd);
    }
    known_ = std::move(known);
    return out;
}

std::unique_ptr<HidConnection> EmuTransport::open(const std::string& path, int& error) {
    int fd = -1;
    error = connectTo(path, fd);
    if (error != 0) return nullptr;
    return std::make_unique<EmuConnection>(fd);
}

int emuRequest(const std::filesystem::path& socket, std::span<const std::uint8_t> request) {
    int fd = -1;
    if (const int e = connectTo(socket, fd)) return e;
    std::vector<std::uint8_t> reply;
    int e = exchange(fd, request, static_cast<std::uint8_t>(request[0] + 0x20), reply);
    if (e == 0) e = reply.size() < 5 ? EPROTO : getI32(std::span<const std::uint8_t>(reply).subspan(1));
    ::close(fd);
    return e;
}

}  // namespace orn
