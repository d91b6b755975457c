/*
 * Converts a MessageFrame to and from a fixed little-endian byte layout: magic at 0, version at 4,
 * kind at 6, message at 8, zero padding at 12, wParam at 16 and lParam at 24.
 */
#include "common/ui/messaging/MessageFrame.h"

namespace orn {

namespace {
constexpr std::uint8_t kMagic[4] = {'O', 'R', 'N', 'M'};

void putLE(std::uint8_t* out, std::uint64_t v, int width) {
    // putLE(out, 0x0102, 2) writes 0x02 and then 0x01, low byte first.
    for (int i = 0; i < width; ++i) out[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint64_t getLE(const std::uint8_t* in, int width) {
    std::uint64_t v = 0;
    for (int i = 0; i < width; ++i) v |= static_cast<std::uint64_t>(in[i]) << (8 * i);
    return v;
}
}  // namespace

std::array<std::uint8_t, kFrameSize> encodeFrame(const MessageFrame& frame) {
    std::array<std::uint8_t, kFrameSize> out{};
    for (int i = 0; i < 4; ++i) out[i] = kMagic[i];
    putLE(&out[4], kFrameVersion, 2);
    putLE(&out[6], static_cast<std::uint16_t>(frame.kind), 2);
    putLE(&out[8], frame.message, 4);
    // Signed values travel as their 64-bit two's-complement pattern, so -1 becomes eight 0xFF
    // bytes and decodes back to -1.
    putLE(&out[16], static_cast<std::uint64_t>(frame.wParam), 8);
    putLE(&out[24], static_cast<std::uint64_t>(frame.lParam), 8);
    return out;
}

std::optional<MessageFrame> decodeFrame(std::span<const std::uint8_t> bytes) {
    if (bytes.size() != kFrameSize) return std::nullopt;
    for (int i = 0; i < 4; ++i)
        if (bytes[i] != kMagic[i]) return std::nullopt;
    // Frames of another version, or with nonzero bytes in the padding at 12, are refused.
    if (getLE(&bytes[4], 2) != kFrameVersion || getLE(&bytes[12], 4) != 0) return std::nullopt;
    const auto kind = getLE(&bytes[6], 2);
    // Only kinds 1 to 3 are turned into FrameKind values.
    if (kind < 1 || kind > 3) return std::nullopt;
    MessageFrame f;
    f.kind = static_cast<FrameKind>(kind);
    f.message = static_cast<std::uint32_t>(getLE(&bytes[8], 4));
    f.wParam = static_cast<std::int64_t>(getLE(&bytes[16], 8));
    f.lParam = static_cast<std::int64_t>(getLE(&bytes[24], 8));
    return f;
}

}  // namespace orn
