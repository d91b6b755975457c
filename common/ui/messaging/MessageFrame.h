// The bytes of one message on the local channel: 32 bytes, little-endian.
//
//   0  'O' 'R' 'N' 'M'      magic
//   4  u16 version (1)
//   6  u16 kind            1 send (a reply is awaited), 2 post, 3 reply
//   8  u32 message
//  12  u32 reserved (0)
//  16  i64 wParam          a reply carries the handler's result here
//  24  i64 lParam
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace orn {

inline constexpr std::size_t kFrameSize = 32;
inline constexpr std::uint16_t kFrameVersion = 1;

enum class FrameKind : std::uint16_t { Send = 1, Post = 2, Reply = 3 };

struct MessageFrame {
    FrameKind kind = FrameKind::Post;
    std::uint32_t message = 0;
    std::int64_t wParam = 0;
    std::int64_t lParam = 0;

    bool operator==(const MessageFrame&) const = default;
};

std::array<std::uint8_t, kFrameSize> encodeFrame(const MessageFrame& frame);
// Empty for anything that is not exactly one well-formed frame.
std::optional<MessageFrame> decodeFrame(std::span<const std::uint8_t> bytes);

}  // namespace orn
