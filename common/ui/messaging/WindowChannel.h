// Finding another program's window and messaging it without an endpoint of one's own.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace orn {

struct WindowAddress {
    std::filesystem::path socket;  // the class socket of the window's endpoint
    bool operator==(const WindowAddress&) const = default;
};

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
// that own no endpoint. Empty when the window is gone, refused or ended without answering.
// timeoutMs < 0 waits as long as the peer lives.
std::optional<std::int64_t> sendMessage(const WindowAddress& to, const WindowMessage& message,
                                        int timeoutMs = -1);

}  // namespace orn
