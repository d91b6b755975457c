// The wire between the emulated mouse and its clients: one SOCK_SEQPACKET Unix socket per running
// emulator in emuSocketFolder(); each packet is one frame. A request is its type byte, a u32
// sequence number the client chooses and its body; the reply carries the lower-case type and the
// request's sequence number, so that a reply that comes late is never taken for a later
// request's. Numbers are little-endian.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace orn::emuwire {

// Requests (client -> emulator) and their replies (emulator -> client, the lower-case letter);
// the bodies below follow the type byte and the sequence number.
enum : std::uint8_t {
    kInfo = 'I',        // -> 'i' u16 vendor, u16 product, u8 interface, report descriptor
    kSetFeature = 'S',  // report bytes -> 's' i32 errno
    kGetFeature = 'G',  // u16 length, report ID -> 'g' i32 errno, report bytes
    kWrite = 'W',       // report bytes -> 'w' i32 errno
    kPress = 'P',       // u8 key bit -> 'p' i32 errno
    kProfile = 'F',     // u8 profile -> 'f' i32 errno
    kDump = 'D',        // file path -> 'd' i32 errno
    kInput = 'N',       // emulator -> every client, unasked, no sequence number: input report bytes
};

constexpr std::size_t kHeaderSize = 5;  // type, u32 sequence number

constexpr std::size_t kMaxFrame = 8 + 4096;
constexpr const char* kSocketSuffix = ".sock";    // an emulated mouse, listed beside hidraw nodes
constexpr const char* kControlSuffix = ".ctl";    // control only: the mouse is a kernel device

// $XDG_RUNTIME_DIR/orn-hidemu (created 0700 when asked to).
std::filesystem::path emuSocketFolder(bool create);

inline void putU16(std::vector<std::uint8_t>& v, unsigned x) {
    v.push_back(static_cast<std::uint8_t>(x));
    v.push_back(static_cast<std::uint8_t>(x >> 8));
}
inline void putI32(std::vector<std::uint8_t>& v, std::int32_t x) {
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(x) >> (8 * i)));
}
// The header of a request or reply.
inline std::vector<std::uint8_t> header(std::uint8_t type, std::uint32_t sequence) {
    std::vector<std::uint8_t> v{type};
    putI32(v, static_cast<std::int32_t>(sequence));
    return v;
}
inline std::int32_t getI32(std::span<const std::uint8_t> b) {
    std::uint32_t x = 0;
    for (int i = 0; i < 4; ++i) x |= static_cast<std::uint32_t>(b[i]) << (8 * i);
    return static_cast<std::int32_t>(x);
}

inline std::uint32_t sequenceOf(std::span<const std::uint8_t> frame) {
    return static_cast<std::uint32_t>(getI32(frame.subspan(1)));
}

}  // namespace orn::emuwire
