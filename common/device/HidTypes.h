// Records that travel through HID device access.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "common/records/Records.h"

namespace orn {

// A top-level collection's usage pair; as one 32-bit value Usage is the low word.
struct USAGE_AND_PAGE {
    Word Usage = 0;
    Word UsagePage = 0;

    std::uint32_t asValue() const { return Usage | (static_cast<std::uint32_t>(UsagePage) << 16); }
    bool operator==(const USAGE_AND_PAGE&) const = default;
};

// The mouse's vendor collection.
inline constexpr USAGE_AND_PAGE kVendorCollection{0x0001, 0xFFA0};

// One report as exchanged with the device: byte 0 is the report ID, the rest is DATAReally.
// Whether DATASIZE counts the report-ID byte depends on the operation.
struct THidReallyData {
    std::array<Byte, 1 + 65535> Bytes{};
    Cardinal DATASIZE = 0;

    Byte& ReportID() { return Bytes[0]; }
    Byte ReportID() const { return Bytes[0]; }
    Byte* DATAReally() { return Bytes.data() + 1; }
    const Byte* DATAReally() const { return Bytes.data() + 1; }
};

struct THIDDataParam {
    USAGE_AND_PAGE UsageAndPage;
    std::string DeviceID;  // hardware-ID filter; empty or "*" = the component's own list
    THidReallyData Data;
    int DeviceHandle = -1;  // set by HidFindAndSetFeatureReport; already closed on return
};

}  // namespace orn
