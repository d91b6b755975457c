#include "common/ui/messaging/WindowChannel.h"

#include "common/ui/messaging/EndpointFolder.h"
#include "common/ui/messaging/UnixSocket.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <system_error>

namespace orn {

namespace fs = std::filesystem;

namespace {
// The class socket a caption link names; links point inside the folder only.
std::optional<fs::path> resolveCaption(const fs::path& folder, std::string_view caption) {
    std::error_code ec;
    const fs::path target = fs::read_symlink(captionLinkPath(folder, caption), ec);
    if (ec || target.empty() || target.has_parent_path() || target.filename() != target) return std::nullopt;
    return folder / target;
}

bool answers(const fs::path& socket) {
    struct stat st {};
    if (::lstat(socket.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) return false;
    return static_cast<bool>(connectSameUser(socket));
}
}  // namespace

std::optional<WindowAddress> findWindow(std::string_view className, std::string_view caption,
                                        const fs::path& folder) {
    fs::path socket;
    if (!className.empty()) {
        socket = classSocketPath(folder, className);
        if (!caption.empty() && resolveCaption(folder, caption) != socket) return std::nullopt;
    } else if (!caption.empty()) {
        auto resolved = resolveCaption(folder, caption);
        if (!resolved) return std::nullopt;
        socket = *resolved;
    } else {
        return std::nullopt;
    }
    if (!answers(socket)) return std::nullopt;
    return WindowAddress{socket};
}

std::optional<WindowAddress> findWindow(std::string_view className, std::string_view caption) {
    return findWindow(className, caption, defaultEndpointFolder());
}

bool postMessage(const WindowAddress& to, const WindowMessage& m) {
    UniqueFd fd = connectSameUser(to.socket);
    return fd && sendFrame(fd.get(), {FrameKind::Post, m.message, m.wParam, m.lParam});
}

std::optional<std::int64_t> sendMessage(const WindowAddress& to, const WindowMessage& m, int timeoutMs) {
    UniqueFd fd = connectSameUser(to.socket);
    if (!fd || !sendFrame(fd.get(), {FrameKind::Send, m.message, m.wParam, m.lParam})) return std::nullopt;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int wait = -1;
        if (timeoutMs >= 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return std::nullopt;
            wait = static_cast<int>(left.count());
        }
        pollfd p{fd.get(), POLLIN, 0};
        if (::poll(&p, 1, wait) < 0) continue;
        if (p.revents == 0) continue;
        const ReceivedPacket r = receiveFrame(fd.get());
        if (r.status == ReceivedPacket::Status::WouldBlock) continue;
        if (r.status == ReceivedPacket::Status::Frame && r.frame->kind == FrameKind::Reply) return r.frame->wParam;
        return std::nullopt;
    }
}

}  // namespace orn
