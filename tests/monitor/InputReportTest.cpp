/*
 * Tests how raw input reports become device input codes, and how those codes become actions
 * against a mouse profile. Report id 7 carries a one-hot key bit in its first three data bytes,
 * giving codes 0 to 23. Report id 8 with first byte 1 carries a profile number from 0 to 4, giving
 * codes 21 to 25. Both need exactly seven data bytes.
 */
#include "monitor/core/InputReportHandler.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace orn {
namespace {

struct ReportCase {
    const char* what;
    std::uint8_t id;
    std::vector<std::uint8_t> data;
    std::optional<int> expected;
};

TEST(InputReport, RecognisesOneHotKeysAndProfileSwitchesOnly) {
    // Code 23 comes from both key bit 23 and profile 2, so the two cannot be told apart by the
    // code alone. For example, profile 4 gives 21 + 4 = 25, while profile 5 is out of range and
    // yields nothing.
    const ReportCase cases[] = {
        {"key 0", 7, {0x01, 0, 0, 0, 0, 0, 0}, 0},
        {"key 2", 7, {0x04, 0, 0, 0, 0, 0, 0}, 2},
        {"key 8", 7, {0x00, 0x01, 0, 0, 0, 0, 0}, 8},
        {"key 23, taken as profile code", 7, {0x00, 0x00, 0x80, 0, 0, 0, 0}, 23},
        {"bytes 3..6 ignored", 7, {0x00, 0x40, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}, 14},
        {"two bits", 7, {0x03, 0, 0, 0, 0, 0, 0}, std::nullopt},
        {"bits in two bytes", 7, {0x01, 0x01, 0, 0, 0, 0, 0}, std::nullopt},
        {"no bit", 7, {0, 0, 0, 0, 0, 0, 0}, std::nullopt},
        {"profile 0", 8, {1, 0, 0, 0, 0, 0, 0}, 21},
        {"profile 2", 8, {1, 2, 9, 9, 9, 9, 9}, 23},
        {"profile 4", 8, {1, 4, 0, 0, 0, 0, 0}, 25},
        {"profile 5", 8, {1, 5, 0, 0, 0, 0, 0}, std::nullopt},
        {"not a switch", 8, {0, 2, 0, 0, 0, 0, 0}, std::nullopt},
        {"other id", 6, {0x04, 0, 0, 0, 0, 0, 0}, std::nullopt},
        {"report id 0", 0, {1, 2, 0, 0, 0, 0, 0}, std::nullopt},
        {"mouse report of 4 bytes", 7, {0x04, 0, 0, 0}, std::nullopt},
        {"8 data bytes", 7, {0x04, 0, 0, 0, 0, 0, 0, 0}, std::nullopt},
        {"short profile report", 8, {1, 2}, std::nullopt},
        {"empty", 7, {}, std::nullopt},
        {"65 data bytes", 8, std::vector<std::uint8_t>(65, 1), std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(recogniseInputReport(c.id, c.data), c.expected) << c.what;
}

TEST(InputReport, KeyTableCoversEveryBitOnce) {
    // Bit k is split low byte first over the three bytes; k = 14 gives 0x4000, so the data starts
    // 0, 0x40, 0.
    for (int k = 0; k < 24; ++k) {
        const std::uint32_t v = 1u << k;
        const std::vector<std::uint8_t> data = {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), 0, 0, 0, 0};
        EXPECT_EQ(recogniseInputReport(7, data), k);
    }
}

TEST(DeviceInputAction, MuteOnlyForButtonsWithTheMicrophoneFunction) {
    auto profile = std::make_unique<TMouseProfileInfo>();
    profile->ConfigInfo.ButtonFuncInfo[3].FunctionIndex = 28;
    profile->ConfigInfo.ButtonFuncInfo[14].FunctionIndex = 28;
    profile->ConfigInfo.ButtonFuncInfo[2].FunctionIndex = 15;
    using K = DeviceInputAction::Kind;
    // Codes 21 to 25 switch to profile code minus 21, so 24 gives 3. Any other code toggles the
    // microphone only when that button's FunctionIndex is 28, so 2 (set to 15), 0, 20, 26, -1 and
    // 1<<40 all give the empty action.
    const struct {
        std::int64_t w;
        DeviceInputAction expected;
    } cases[] = {
        {3, {K::ToggleMicrophone, 0}}, {14, {K::ToggleMicrophone, 0}}, {2, {}},  {0, {}},
        {15, {}}, {20, {}}, {21, {K::SwitchProfile, 0}}, {23, {K::SwitchProfile, 2}},
        {24, {K::SwitchProfile, 3}}, {25, {K::SwitchProfile, 4}}, {26, {}}, {-1, {}}, {1ll << 40, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(actionForDeviceInput(c.w, *profile), c.expected) << c.w;
}

}  // namespace
}  // namespace orn
