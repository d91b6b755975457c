#include "common/device/emu/EmuServer.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "common/device/EmuWire.h"
#include "common/device/ReportDescriptor.h"
#include "common/storage/AtomicFile.h"

namespace orn {

using namespace emuwire;

namespace {
std::atomic<int> serverCounter{0};

std::runtime_error failure(const std::string& what, const std::filesystem::path& p, int e) {
    return std::runtime_error("emulated mouse: " + what + " " + p.string() + ": " + std::strerror(e));
}
}  // namespace

EmuServer::EmuServer(Options options) {
    std::filesystem::path folder = options.folder;
    if (folder.empty()) folder = emuSocketFolder(true);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::string base = "mouse-" + std::to_string(::getpid()) + "-" + std::to_string(serverCounter++);
    socketPath_ = folder / (base + (options.listed ? kSocketSuffix : kControlSuffix));
    inputSink_ = std::move(options.inputSink);
    for (const std::uint16_t a : options.refuseWritesTo) mouse_.refuseWritesTo(a);
    for (const std::uint16_t a : options.ignoreWritesTo) mouse_.ignoreWritesTo(a);
    for (const std::uint16_t a : options.refuseReadsFrom) mouse_.refuseReadsFrom(a);
    const auto own = EmuMouse::reportDescriptor();
    descriptor_ = options.reportDescriptor.empty() ? std::vector<std::uint8_t>(own.begin(), own.end())
                                                   : std::move(options.reportDescriptor);
    for (const HidTopCollection& c : parseReportDescriptor(descriptor_).collections)
        longestOutput_ = std::max<std::size_t>(longestOutput_, c.outputReportByteLength);
    // Bound and listening under a hidden name first, then renamed: whoever sees the socket
    // appear can connect at once.
    const std::filesystem::path temp = folder / ("." + base + ".tmp");

    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (socketPath_.string().size() >= sizeof addr.sun_path) throw failure("path too long:", socketPath_, ENAMETOOLONG);
    std::strcpy(addr.sun_path, temp.c_str());
    listenFd_ = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0) throw failure("cannot create socket", socketPath_, errno);
    ::unlink(temp.c_str());
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) < 0 || ::listen(listenFd_, 16) < 0 ||
        ::rename(temp.c_str(), socketPath_.c_str()) < 0) {
        const int e = errno;
        ::close(listenFd_);
        ::unlink(temp.c_str());
        throw failure("cannot publish", socketPath_, e);
    }
    stopFd_ = ::eventfd(0, EFD_CLOEXEC);
    if (!options.logFile.empty()) {
        log_ = std::fopen(options.logFile.c_str(), "w");
        if (log_ == nullptr) {
            const int e = errno;
            ::close(listenFd_);
            ::unlink(socketPath_.c_str());
            throw failure("cannot write log", options.logFile, e);
        }
    }
}

EmuServer::~EmuServer() {
    stop();
    if (thread_.joinable()) thread_.join();
    ::unlink(socketPath_.c_str());
    closeAll();
    ::close(listenFd_);
    ::close(stopFd_);
    if (log_) std::fclose(log_);
}

void EmuServer::closeAll() {
    std::lock_guard lock(mutex_);
    for (int fd : clients_) ::close(fd);
    clients_.clear();
}

void EmuServer::watch(int fd, std::function<void()> onReadable) { watches_.emplace_back(fd, std::move(onReadable)); }

void EmuServer::start() { thread_ = std::thread([this] { run(); }); }

void EmuServer::stop() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(stopFd_, &one, sizeof one);
}

void EmuServer::run() {
    std::vector<std::uint8_t> frame(kMaxFrame);
    for (;;) {
        std::vector<pollfd> fds{{stopFd_, POLLIN, 0}, {listenFd_, POLLIN, 0}};
        for (const auto& w : watches_) fds.push_back({w.first, POLLIN, 0});
        const std::size_t first = fds.size();
        {
            std::lock_guard lock(mutex_);
            for (int fd : clients_) fds.push_back({fd, POLLIN, 0});
        }
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (fds[0].revents) break;
        if (fds[1].revents & POLLIN) {
            const int c = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
            ucred cred{};
            socklen_t len = sizeof cred;
            if (c >= 0) {
                // Only the user who runs the emulator may drive it.
                if (::getsockopt(c, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == ::getuid()) {
                    std::lock_guard lock(mutex_);
                    clients_.push_back(c);
                } else {
                    ::close(c);
                }
            }
        }
        for (std::size_t i = 0; i < watches_.size(); ++i)
            if (fds[2 + i].revents) watches_[i].second();
        for (std::size_t i = first; i < fds.size(); ++i) {
            if (fds[i].revents == 0) continue;
            const ssize_t n = (fds[i].revents & POLLIN) ? ::recv(fds[i].fd, frame.data(), frame.size(), 0) : 0;
            if (n > 0) {
                handle(fds[i].fd, std::span(frame).first(static_cast<std::size_t>(n)));
                continue;
            }
            std::lock_guard lock(mutex_);
            ::close(fds[i].fd);
            clients_.erase(std::remove(clients_.begin(), clients_.end(), fds[i].fd), clients_.end());
        }
    }
    closeAll();
}

void EmuServer::handle(int fd, std::span<const std::uint8_t> f) {
    const std::vector<std::uint8_t> reply = answer(f);
    if (reply.empty()) return;
    ::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

std::vector<std::uint8_t> EmuServer::answer(std::span<const std::uint8_t> f) {
    // Without its sequence number a reply could not be paired with the request: none is sent.
    if (f.size() < kHeaderSize) return {};
    std::vector<std::uint8_t> reply = header(static_cast<std::uint8_t>(f[0] + 0x20), sequenceOf(f));
    const std::span<const std::uint8_t> body = f.subspan(kHeaderSize);
    std::lock_guard lock(mutex_);
    switch (f[0]) {
        case kInfo: {
            putU16(reply, EmuMouse::kVendor);
            putU16(reply, EmuMouse::kProduct);
            reply.push_back(0);
            reply.insert(reply.end(), descriptor_.begin(), descriptor_.end());
            break;
        }
        case kSetFeature:
            log("SET", body);
            putI32(reply, mouse_.setFeature(body));
            break;
        case kWrite:
            // The mouse itself has no output report; a descriptor given by a test may.
            if (body.empty() || body.size() > longestOutput_) {
                putI32(reply, EINVAL);
                break;
            }
            log("OUT", body);
            putI32(reply, 0);
            break;
        case kGetFeature: {
            if (body.size() < 3) {
                putI32(reply, EINVAL);
                break;
            }
            std::vector<std::uint8_t> r(std::min<std::size_t>(body[0] | body[1] << 8, 4096));
            if (!r.empty()) r[0] = body[2];
            const int e = r.empty() ? EINVAL : mouse_.getFeature(r);
            putI32(reply, e);
            if (e == 0) {
                log("GET", r);
                reply.insert(reply.end(), r.begin(), r.end());
            }
            break;
        }
        case kPress:
        case kProfile: {
            const int v = body.empty() ? -1 : body[0];
            const bool ok = f[0] == kPress ? (v >= 0 && v < 24) : (v >= 0 && v <= 4);
            if (ok) {
                const auto r = f[0] == kPress ? EmuMouse::keyReport(v) : mouse_.switchProfile(v);
                sendInputLocked(r);
            }
            putI32(reply, ok ? 0 : EINVAL);
            break;
        }
        case kDump: {
            int e = 0;
            try {
                writeFileAtomically(std::string(body.begin(), body.end()), mouse_.memory());
            } catch (const std::exception&) {
                e = EIO;
            }
            putI32(reply, e);
            break;
        }
        default: putI32(reply, EPROTO); break;
    }
    return reply;
}

void EmuServer::sendInput(std::span<const std::uint8_t> report) {
    std::lock_guard lock(mutex_);
    sendInputLocked(report);
}

void EmuServer::pressKey(int k) {
    const auto r = EmuMouse::keyReport(k);
    sendInput(r);
}

void EmuServer::switchProfile(int p) {
    std::lock_guard lock(mutex_);
    const auto r = mouse_.switchProfile(p);
    sendInputLocked(r);
}

void EmuServer::sendInputLocked(std::span<const std::uint8_t> report) {
    log("IN", report);
    if (inputSink_) inputSink_(report);
    std::vector<std::uint8_t> frame{kInput};
    frame.insert(frame.end(), report.begin(), report.end());
    for (int fd : clients_) ::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

void EmuServer::log(const char* kind, std::span<const std::uint8_t> bytes) {
    if (log_ == nullptr) return;
    std::string line = kind;
    char hex[4];
    for (std::uint8_t b : bytes) {
        std::snprintf(hex, sizeof hex, " %02X", b);
        line += hex;
    }
    line += '\n';
    std::fputs(line.c_str(), log_);
    std::fflush(log_);
}

}  // namespace orn
