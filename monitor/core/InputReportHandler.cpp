/*
 * Turns raw vendor input reports into the message parameter, and that parameter into an action.
 */
#include "monitor/core/InputReportHandler.h"

#include <array>

namespace orn {

namespace {
constexpr std::size_t kReportDataSize = 7;
constexpr std::size_t kLongestReportData = 64;
constexpr int kKeyCount = 24;

// The three little-endian bytes of 1 << k.
constexpr std::array<std::array<std::uint8_t, 3>, kKeyCount> kKeyTable = [] {
    std::array<std::array<std::uint8_t, 3>, kKeyCount> t{};
    for (int k = 0; k < kKeyCount; ++k) {
        const std::uint32_t v = 1u << k;
        t[k] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v >> 16)};
    }
    return t;
}();
}  // namespace

std::optional<int> recogniseInputReport(std::uint8_t reportId, std::span<const std::uint8_t> data) {
    if (data.size() > kLongestReportData || data.size() != kReportDataSize) return std::nullopt;
    if (reportId == 7) {
        for (int k = 0; k < kKeyCount; ++k) {
            // Compares only the first three bytes, so the other four of the seven bytes are
            // ignored.
            if (data[0] == kKeyTable[k][0] && data[1] == kKeyTable[k][1] && data[2] == kKeyTable[k][2]) return k;
        }
        return std::nullopt;
    }
    // Example: data {1, 3, ...} gives 21 + 3 = 24; a second byte above 4 is rejected.
    if (reportId == 8 && data[0] == 1 && data[1] <= 4) return kProfileCodeBase + data[1];
    return std::nullopt;
}

DeviceInputAction actionForDeviceInput(std::int64_t wParam, const TMouseProfileInfo& currentProfile) {
    // Low values are button positions; only one bound to Mute(Microphone) acts, and any other
    // binding does nothing.
    if (wParam >= 0 && wParam < kButtonPositions) {
        if (currentProfile.ConfigInfo.ButtonFuncInfo[wParam].FunctionIndex == kMuteMicrophoneFunction)
            return {DeviceInputAction::Kind::ToggleMicrophone, 0};
        return {};
    }
    // Example: 24 becomes SwitchProfile with profile 3, provided 3 is below kProfileSlots.
    if (wParam >= kProfileCodeBase && wParam < kProfileCodeBase + kProfileSlots)
        return {DeviceInputAction::Kind::SwitchProfile, static_cast<int>(wParam - kProfileCodeBase)};
    return {};
}

}  // namespace orn
