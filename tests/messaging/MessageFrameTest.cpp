/*
 * Checks the message frame codec against hand-written 32-byte frames, and checks that window names
 * are percent-encoded for use as file names. Each case is encoded and compared byte for byte, then
 * decoded and compared with the frame, so both directions are pinned.
 */
#include "common/ui/messaging/EndpointFolder.h"
#include "common/ui/messaging/MessageFrame.h"

#include <gtest/gtest.h>

#include <vector>

namespace orn {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct FrameCase {
    MessageFrame frame;
    Bytes bytes;
};

TEST(MessageFrame, EncodesToHandComputedBytes) {
    // Multi-byte fields are little-endian: 0x1B80 is written 0x80, 0x1B; the -1 becomes eight 0xFF
    // bytes; and 0x0102030405060708 is written 8 down to 1. Byte 6 holds the kind, from 1 to 3.
    const FrameCase cases[] = {
        {{FrameKind::Send, 0x1B80, 3, 0},
         {'O', 'R', 'N', 'M', 1, 0, 1, 0, 0x80, 0x1B, 0, 0, 0, 0, 0, 0,
          3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {{FrameKind::Post, 0x1D64, 23, 1},
         {'O', 'R', 'N', 'M', 1, 0, 2, 0, 0x64, 0x1D, 0, 0, 0, 0, 0, 0,
          23, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}},
        {{FrameKind::Reply, 0x1B7B, -1, 0x0102030405060708},
         {'O', 'R', 'N', 'M', 1, 0, 3, 0, 0x7B, 0x1B, 0, 0, 0, 0, 0, 0,
          0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 8, 7, 6, 5, 4, 3, 2, 1}},
    };
    for (const auto& c : cases) {
        const auto encoded = encodeFrame(c.frame);
        EXPECT_EQ(Bytes(encoded.begin(), encoded.end()), c.bytes);
        EXPECT_EQ(decodeFrame(c.bytes), c.frame);
    }
}

TEST(MessageFrame, RejectsAnythingButOneWellFormedFrame) {
    const auto good = encodeFrame({FrameKind::Post, 0x1B7C, 0, 0});
    const Bytes base(good.begin(), good.end());
    struct Damage {
        const char* what;
        std::size_t offset;
        std::uint8_t value;
    };
    // Each entry changes one byte of a good frame; kinds 0 and 4 fall just outside the valid range
    // of 1 to 3.
    const Damage damages[] = {
        {"magic", 0, 'X'}, {"version", 4, 2}, {"kind 0", 6, 0}, {"kind 4", 6, 4}, {"reserved", 14, 1},
    };
    for (const auto& d : damages) {
        Bytes b = base;
        b[d.offset] = d.value;
        EXPECT_FALSE(decodeFrame(b)) << d.what;
    }
    // Only input of exactly the frame's length decodes: one byte short, one byte extra or empty
    // input all fail.
    EXPECT_FALSE(decodeFrame(Bytes(base.begin(), base.end() - 1)));
    Bytes longer = base;
    longer.push_back(0);
    EXPECT_FALSE(decodeFrame(longer));
    EXPECT_FALSE(decodeFrame(Bytes{}));
}

TEST(EndpointFolder, WindowNamesBecomeSafeFileNames) {
    EXPECT_EQ(encodeWindowName("TOrnMonMain"), "TOrnMonMain");
    EXPECT_EQ(encodeWindowName("ORN_CONFIG_EX"), "ORN_CONFIG_EX");
    // Dots, slashes and spaces become uppercase %XX escapes, and non-ASCII UTF-8 is escaped byte
    // by byte.
    EXPECT_EQ(encodeWindowName("../a b/."), "%2E%2E%2Fa%20b%2F%2E");
    EXPECT_EQ(encodeWindowName("\xE9\xBC\xA0"), "%E9%BC%A0");
}

}  // namespace
}  // namespace orn
