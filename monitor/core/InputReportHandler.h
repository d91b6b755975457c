// Recognising the mouse's input reports of its vendor collection, and what the monitor does with
// the message they become.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "common/records/Records.h"

namespace orn {

// Profile codes travel as 21 + profile.
inline constexpr int kProfileCodeBase = 21;
// Catalogue index of Mute(Microphone).
inline constexpr Word kMuteMicrophoneFunction = 28;

// The wParam of the 0x1D64 message a report asks for: the key index 0..23 of a report 7 whose
// 24-bit code has exactly one bit set, or 21 + profile for a report 8 "01 profile". Empty for any
// other ID, length or pattern. `data` excludes the report-ID byte.
std::optional<int> recogniseInputReport(std::uint8_t reportId, std::span<const std::uint8_t> data);

struct DeviceInputAction {
    enum class Kind { None, ToggleMicrophone, SwitchProfile } kind = Kind::None;
    int profile = 0;
    bool operator==(const DeviceInputAction&) const = default;
};

// What the 0x1D64 message with this wParam does, given the monitor's current profile.
DeviceInputAction actionForDeviceInput(std::int64_t wParam, const TMouseProfileInfo& currentProfile);

}  // namespace orn
