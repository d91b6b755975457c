// Hardware IDs in the form the installation file's "IncludeHIDDeviceList" uses, synthesised
// from what Linux tells about an interface.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orn {

struct HidIdentity {
    std::uint16_t vendor = 0;
    std::uint16_t product = 0;
    std::optional<int> interfaceNumber;  // USB interface; absent for other buses
    std::uint16_t usagePage = 0;         // of the first top-level collection
    std::uint16_t usage = 0;
};

// HID\VID_vvvv&PID_pppp&MI_ii (when an interface number is known), HID\VID_vvvv&PID_pppp,
// HID_DEVICE_UP:pppp_U:uuuu, HID_DEVICE. Hex digits upper case.
std::vector<std::string> synthesiseHardwareIds(const HidIdentity& id);

// Case-insensitive (ASCII) whole-string comparison, as hardware IDs are compared.
bool sameHardwareId(std::string_view a, std::string_view b);

// Parses the HID_ID uevent value "bbbb:vvvvvvvv:pppppppp".
std::optional<HidIdentity> parseHidIdValue(std::string_view value);

}  // namespace orn
