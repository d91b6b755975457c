// Finding another program's window and messaging it without an endpoint of one's own.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace orn {

struct WindowAddress {
    std::filesystem::path socket;  // the class socket of the window's endpoint
    bool operator==(const WindowAddress&) const = default;
};

// How long a send waits for the peer's answer. A live peer answers in milliseconds (its handlers
// reload from the store); a stopped or hung one must not hold the sender, so the wait is dropped
// after this and the message is left queued for the peer, which handles it once it runs again.
inline constexpr int kSendBoundMs = 250;

struct WindowMessage {
    std::uint32_t message = 0;
    std::int64_t wParam = 0;
    std::int64_t lParam = 0;
};

// The window whose class and caption match (an empty name matches any; at least one must be
// given), when its endpoint answers. An endpoint left behind by a crashed program is not found.
std::optional<WindowAddress> findWindow(std::string_view className, std::string_view caption,
                                        const std::filesystem::path& folder);
std::optional<WindowAddress> findWindow(std::string_view className, std::string_view caption);

// Queues the message at the window and returns at once. False when the window is gone or
// belongs to another user.
bool postMessage(const WindowAddress& to, const WindowMessage& message);

// Sends and waits for the handler's result, without serving anything meanwhile: for callers
// that own no endpoint. Empty when the window is gone, refused, ended without answering or did not
// answer within timeoutMs (then a line goes to stderr).
std::optional<std::int64_t> sendMessage(const WindowAddress& to, const WindowMessage& message,
                                        int timeoutMs = kSendBoundMs);

// The line told when a send's wait is dropped.
std::string unansweredText(const WindowAddress& to, const WindowMessage& message, int timeoutMs);

}  // namespace orn
