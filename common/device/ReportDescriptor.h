// HID report descriptor parsing: the top-level collections with the longest input, output and
// feature report of each (report-ID byte included, as the HID capabilities count them), and the
// input fields needed to list the usages that are on in an input report.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace orn {

// One input main item of a top-level collection.
struct HidInputField {
    std::uint8_t reportId = 0;
    std::uint32_t bitOffset = 0;  // from the first data byte (after the report ID, if any)
    std::uint32_t reportSize = 0;
    std::uint32_t reportCount = 0;
    std::uint16_t usagePage = 0;
    bool isArray = false;
    bool isConstant = false;
    std::int32_t logicalMin = 0;
    std::int32_t logicalMax = 0;
    std::vector<std::uint32_t> usages;  // explicit usages (extended: page in the high word)
    std::uint32_t usageMin = 0, usageMax = 0;
    bool hasRange = false;
};

struct HidTopCollection {
    std::uint16_t usagePage = 0;
    std::uint16_t usage = 0;
    std::uint32_t inputReportByteLength = 0;    // 0 when the collection has no such report
    std::uint32_t outputReportByteLength = 0;
    std::uint32_t featureReportByteLength = 0;
    bool usesReportIds = false;
    std::vector<HidInputField> inputFields;
};

struct HidDescriptorInfo {
    std::vector<HidTopCollection> collections;
    bool complete = true;  // false when the descriptor was truncated or malformed

    // The longest input report of any collection: what one read from the device may return.
    std::uint32_t longestInputReport() const;
};

// Whether input report `reportId` belongs to collection `c` (any ID when it uses none).
bool hasInputReport(const HidTopCollection& c, std::uint8_t reportId);

// Never reads past `descriptor`; on a malformed descriptor returns what it could parse up to the
// fault (with complete = false).
HidDescriptorInfo parseReportDescriptor(std::span<const std::uint8_t> descriptor);

// Usages (page in the high word) of the buttons that are on in an input report of collection
// `c`; `report` starts with the report-ID byte when the collection uses report IDs. At most
// `maxUsages` entries.
std::vector<std::uint32_t> activeButtonUsages(const HidTopCollection& c, std::span<const std::uint8_t> report,
                                              std::size_t maxUsages = 100);

}  // namespace orn
