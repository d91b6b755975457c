// The HID usage pair of the mouse's vendor collection, set process-wide by the profile manager
// when it is created and passed by the device routines to HID device access.
#pragma once

#include <atomic>
#include <cstdint>

namespace orn {

struct VendorUsagePair {
    std::uint16_t usagePage = 0;
    std::uint16_t usage = 0;
};

inline constexpr VendorUsagePair kMouseVendorCollection{0xFFA0, 0x0001};

namespace detail {
inline std::atomic<std::uint32_t> vendorUsagePair{0};
}

inline void SetVendorCollectionUsage(VendorUsagePair p) {
    detail::vendorUsagePair.store(static_cast<std::uint32_t>(p.usagePage) << 16 | p.usage);
}

// The pair last set; {0, 0} before any profile manager was created.
inline VendorUsagePair VendorCollectionUsage() {
    const std::uint32_t v = detail::vendorUsagePair.load();
    return {static_cast<std::uint16_t>(v >> 16), static_cast<std::uint16_t>(v & 0xFFFF)};
}

}  // namespace orn
