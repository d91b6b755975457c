/*
 * Finds another program's endpoint, by class socket or by caption link inside an endpoint folder.
 * It then talks to it over a fresh connection for each message: a post writes one frame and
 * closes, and a send writes one frame and waits on the same connection for a reply frame until a
 * deadline. A socket counts as found only when it is a socket file and accepts a connection from
 * an allowed user.
 */
#include "common/ui/messaging/WindowChannel.h"

#include "common/ui/messaging/EndpointFolder.h"
#include "common/ui/messaging/UnixSocket.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <system_error>

namespace orn {

namespace fs = std::filesystem;

namespace {
// The class socket a caption link names; links point inside the folder only.
std::optional<fs::path> resolveCaption(const fs::path& folder, std::string_view caption) {
    std::error_code ec;
    const fs::path target = fs::read_symlink(captionLinkPath(folder, caption), ec);
    // A caption link must hold a bare file name. A target with any directory part, such as "../x"
    // or "/tmp/x", is refused, so the returned path stays inside folder.
    if (ec || target.empty() || target.has_parent_path() || target.filename() != target) return std::nullopt;
    return folder / target;
}

bool answers(const fs::path& socket) {
    struct stat st {};
    // lstat does not follow a symbolic link at the class path. Connecting proves that something is
    // listening, so a socket file left behind by a crashed program fails here.
    if (::lstat(socket.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) return false;
    return static_cast<bool>(connectSameUser(socket));
}
}  // namespace

std::optional<WindowAddress> findWindow(std::string_view className, std::string_view caption,
                                        const fs::path& folder) {
    fs::path socket;
    if (!className.empty()) {
        socket = classSocketPath(folder, className);
        // With both names given, the caption link must resolve to exactly the class socket; a
        // failed resolution (nullopt) never compares equal to it.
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
    // The descriptor closes when fd leaves scope, so every post uses its own connection. A full
    // peer queue makes the non-blocking send fail, and the post returns false.
    return fd && sendFrame(fd.get(), {FrameKind::Post, m.message, m.wParam, m.lParam});
}

std::string unansweredText(const WindowAddress& to, const WindowMessage& m, int timeoutMs) {
    char number[16];
    // For example, kMsgWatchMouseEvents prints as "0x1B90".
    std::snprintf(number, sizeof number, "0x%04X", static_cast<unsigned>(m.message));
    return std::string("no answer to message ") + number + " from " + to.socket.filename().string() + " within " +
           std::to_string(timeoutMs) + " ms; it stays queued there";
}

std::optional<std::int64_t> sendMessage(const WindowAddress& to, const WindowMessage& m, int timeoutMs) {
    UniqueFd fd = connectSameUser(to.socket);
    if (!fd || !sendFrame(fd.get(), {FrameKind::Send, m.message, m.wParam, m.lParam})) return std::nullopt;
    // A negative timeout is clamped to 0, so the first pass reports no answer without polling.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    for (;;) {
        // Rounding up turns a remaining 0.4 ms into a 1 ms poll instead of ending the wait early.
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            std::fprintf(stderr, "%s\n", unansweredText(to, m, timeoutMs).c_str());
            return std::nullopt;
        }
        pollfd p{fd.get(), POLLIN, 0};
        // A failed poll, such as one interrupted by a signal, is retried with the recomputed time
        // left.
        if (::poll(&p, 1, static_cast<int>(left.count())) < 0) continue;
        // No event means poll timed out; the next pass finds no time left and reports it.
        if (p.revents == 0) continue;
        const ReceivedPacket r = receiveFrame(fd.get());
        if (r.status == ReceivedPacket::Status::WouldBlock) continue;
        // Any other outcome ends the wait empty without the stderr line: closed, malformed, error,
        // or a frame that is not a Reply.
        if (r.status == ReceivedPacket::Status::Frame && r.frame->kind == FrameKind::Reply) return r.frame->wParam;
        return std::nullopt;
    }
}

}  // namespace orn
