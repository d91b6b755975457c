// The HID report descriptor, and the buttons of an input report read through it. Input: u16
// descriptor length, the descriptor, then the report.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "common/device/ReportDescriptor.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::size_t n = std::min<std::size_t>(data[0] | data[1] << 8, size - 2);
    const std::span<const std::uint8_t> descriptor(data + 2, n);
    const std::span<const std::uint8_t> report(data + 2 + n, size - 2 - n);
    const orn::HidDescriptorInfo info = orn::parseReportDescriptor(descriptor);
    for (const auto& c : info.collections) (void)orn::activeButtonUsages(c, report);
    return 0;
}
