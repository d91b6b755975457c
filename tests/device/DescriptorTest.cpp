#include <gtest/gtest.h>

#include <vector>

#include "common/device/ReportDescriptor.h"
#include "common/device/TuiHIDData.h"
#include "common/device/emu/EmuMouse.h"

namespace orn {
namespace {

// The standard USB boot-protocol mouse: three buttons, X and Y, no report IDs.
const std::vector<std::uint8_t> kMouse = {
    0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0x09, 0x01, 0xA1, 0x00, 0x05, 0x09, 0x19, 0x01, 0x29, 0x03,
    0x15, 0x00, 0x25, 0x01, 0x95, 0x03, 0x75, 0x01, 0x81, 0x02, 0x95, 0x01, 0x75, 0x05, 0x81, 0x01,
    0x05, 0x01, 0x09, 0x30, 0x09, 0x31, 0x15, 0x81, 0x25, 0x7F, 0x75, 0x08, 0x95, 0x02, 0x81, 0x06,
    0xC0, 0xC0};

// A keyboard (report 1: modifiers, reserved byte, six key array; LED output) and a consumer
// control collection (report 2: one 16-bit array field).
const std::vector<std::uint8_t> kKeyboard = {
    0x05, 0x01, 0x09, 0x06, 0xA1, 0x01, 0x85, 0x01, 0x05, 0x07, 0x19, 0xE0, 0x29, 0xE7, 0x15, 0x00,
    0x25, 0x01, 0x75, 0x01, 0x95, 0x08, 0x81, 0x02, 0x95, 0x01, 0x75, 0x08, 0x81, 0x01, 0x95, 0x05,
    0x75, 0x01, 0x05, 0x08, 0x19, 0x01, 0x29, 0x05, 0x91, 0x02, 0x95, 0x01, 0x75, 0x03, 0x91, 0x01,
    0x95, 0x06, 0x75, 0x08, 0x15, 0x00, 0x25, 0x65, 0x05, 0x07, 0x19, 0x00, 0x29, 0x65, 0x81, 0x00,
    0xC0,
    0x05, 0x0C, 0x09, 0x01, 0xA1, 0x01, 0x85, 0x02, 0x15, 0x00, 0x26, 0xFF, 0x03, 0x19, 0x00, 0x2A,
    0xFF, 0x03, 0x75, 0x10, 0x95, 0x01, 0x81, 0x00, 0xC0};

struct Expected {
    std::uint16_t page, usage;
    std::uint32_t input, output, feature;
};

void expectCollections(const HidDescriptorInfo& info, const std::vector<Expected>& want) {
    ASSERT_EQ(info.collections.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        const HidTopCollection& c = info.collections[i];
        EXPECT_EQ(c.usagePage, want[i].page);
        EXPECT_EQ(c.usage, want[i].usage);
        EXPECT_EQ(c.inputReportByteLength, want[i].input);
        EXPECT_EQ(c.outputReportByteLength, want[i].output);
        EXPECT_EQ(c.featureReportByteLength, want[i].feature);
    }
}

TEST(ReportDescriptor, RealDescriptorsGiveCollectionsAndLongestReports) {
    // Lengths count the report-ID byte, also for a device without report IDs.
    const HidDescriptorInfo mouse = parseReportDescriptor(kMouse);
    EXPECT_TRUE(mouse.complete);
    EXPECT_FALSE(mouse.collections[0].usesReportIds);
    expectCollections(mouse, {{0x0001, 0x0002, 4, 0, 0}});

    const HidDescriptorInfo kb = parseReportDescriptor(kKeyboard);
    EXPECT_TRUE(kb.complete);
    expectCollections(kb, {{0x0001, 0x0006, 9, 2, 0}, {0x000C, 0x0001, 3, 0, 0}});

    const HidDescriptorInfo vendor = parseReportDescriptor(EmuMouse::reportDescriptor());
    EXPECT_TRUE(vendor.complete);
    expectCollections(vendor, {{0xFFA0, 0x0001, 8, 0, 4096}});
}

TEST(ReportDescriptor, TruncatedOrMalformedGivesWhatWasSafe) {
    // Each cut is copied into a buffer of exactly its size, so a read past it would be caught by
    // the address sanitizer.
    for (std::size_t cut = 0; cut <= kKeyboard.size(); ++cut) {
        std::vector<std::uint8_t> part(kKeyboard.begin(), kKeyboard.begin() + static_cast<long>(cut));
        const HidDescriptorInfo info = parseReportDescriptor(part);
        if (cut >= 65) {  // the keyboard collection is whole
            ASSERT_GE(info.collections.size(), 1u);
            EXPECT_EQ(info.collections[0].inputReportByteLength, 9u);
        }
        const bool boundary = cut == 0 || cut == 2 || cut == 4 || cut == 65 || cut == 67 || cut == 69;
        EXPECT_EQ(info.complete, boundary || cut == kKeyboard.size()) << cut;
    }
    // A long item whose size runs past the end; a 4-byte item with one byte; stray end collection.
    for (const std::vector<std::uint8_t>& bad :
         {std::vector<std::uint8_t>{0xFE, 0x10, 0x00, 0x01}, std::vector<std::uint8_t>{0x27, 0xFF},
          std::vector<std::uint8_t>{0xC0, 0xC0, 0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0xC0}}) {
        const HidDescriptorInfo info = parseReportDescriptor(bad);
        EXPECT_LE(info.collections.size(), 1u);
    }
}

TEST(ReportDescriptor, ActiveButtonUsagesAndButtonData) {
    const HidDescriptorInfo kb = parseReportDescriptor(kKeyboard);
    // Left Shift and "a" held.
    const std::vector<std::uint8_t> report = {0x01, 0x02, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00};
    EXPECT_EQ(activeButtonUsages(kb.collections[0], report), (std::vector<std::uint32_t>{0x000700E1, 0x00070004}));
    // A report of the other collection's ID lists nothing here.
    EXPECT_TRUE(activeButtonUsages(kb.collections[0], std::vector<std::uint8_t>{0x02, 0xE9, 0x00}).empty());

    const HidDescriptorInfo mouse = parseReportDescriptor(kMouse);
    // Without report IDs the report arrives with report ID 0 put in front by the reader.
    const std::vector<std::uint8_t> pressed = {0x00, 0x05, 0x10, 0xF0};
    const auto now = activeButtonUsages(mouse.collections[0], std::span(pressed).subspan(1));
    EXPECT_EQ(now, (std::vector<std::uint32_t>{0x00090001, 0x00090003}));

    EXPECT_EQ(buttonDataFromUsages({}, now), 0x00010000u);          // first newly pressed, high word
    EXPECT_EQ(buttonDataFromUsages(now, {0x00090003}), 0x00000001u);  // first released, low word
    EXPECT_EQ(buttonDataFromUsages(now, now), 0u);
}

}  // namespace
}  // namespace orn
