/*
 * Builds the list of hardware ID strings for a HID identity, from the most specific to the most
 * general. Compares such IDs case-insensitively and reads vendor and product from a HID_ID uevent
 * value.
 */
#include "common/device/HardwareIds.h"

#include <cctype>
#include <charconv>
#include <cstdio>

namespace orn {

namespace {
std::string hex4(unsigned v) {
    char buf[8];
    // Masking to 16 bits keeps the result at four digits.
    std::snprintf(buf, sizeof buf, "%04X", v & 0xFFFF);
    return buf;
}
}  // namespace

// Example: vendor 0x1234, product 0x5678, interface 2, usage page 0xFF00, usage 1 give
// "HID\VID_1234&PID_5678&MI_02", "HID\VID_1234&PID_5678", "HID_DEVICE_UP:FF00_U:0001",
// "HID_DEVICE".
std::vector<std::string> synthesiseHardwareIds(const HidIdentity& id) {
    std::vector<std::string> out;
    const std::string vp = "HID\\VID_" + hex4(id.vendor) + "&PID_" + hex4(id.product);
    if (id.interfaceNumber) {
        char mi[8];
        std::snprintf(mi, sizeof mi, "%02X", *id.interfaceNumber & 0xFF);
        out.push_back(vp + "&MI_" + mi);
    }
    out.push_back(vp);
    out.push_back("HID_DEVICE_UP:" + hex4(id.usagePage) + "_U:" + hex4(id.usage));
    out.push_back("HID_DEVICE");
    return out;
}

bool sameHardwareId(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::optional<HidIdentity> parseHidIdValue(std::string_view v) {
    unsigned values[3];
    for (int k = 0; k < 3; ++k) {
        const std::size_t colon = v.find(':');
        const std::string_view part = k < 2 ? v.substr(0, colon) : v;
        // The first two fields must end in a colon, and the third takes the rest; an empty field
        // fails.
        if (part.empty() || (k < 2 && colon == std::string_view::npos)) return std::nullopt;
        // The whole field must be hex and fit an unsigned; otherwise nothing is returned.
        auto [p, ec] = std::from_chars(part.data(), part.data() + part.size(), values[k], 16);
        if (ec != std::errc() || p != part.data() + part.size()) return std::nullopt;
        if (k < 2) v.remove_prefix(colon + 1);
    }
    HidIdentity id;
    // The bus field is parsed but dropped; "0003:00001234:00005678" gives vendor 0x1234 and
    // product 0x5678.
    id.vendor = static_cast<std::uint16_t>(values[1]);
    id.product = static_cast<std::uint16_t>(values[2]);
    return id;
}

}  // namespace orn
