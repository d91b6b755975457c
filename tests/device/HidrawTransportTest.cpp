// The hidraw transport on a simulated device (umockdev's testbed): the udev listing, the hardware
// IDs and the report descriptor taken from the node's parents.
#include <gtest/gtest.h>

#include <cstdlib>

#include "common/device/HidrawTransport.h"
#include "common/device/TuiHIDData.h"
#include "common/device/emu/EmuMouse.h"

namespace orn {
namespace {

TEST(HidrawTransport, ListsTheSimulatedNodeWithItsIdentity) {
    if (std::getenv("UMOCKDEV_DIR") == nullptr)
        GTEST_SKIP() << "not inside a umockdev testbed: run through umockdev-run (Debian package umockdev)";
    auto transport = std::make_shared<HidrawTransport>();
    const std::vector<HidInterfaceInfo> list = transport->enumerate();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].path, "/dev/hidraw3");
    // Interface 2 of a USB device 1209:0001 whose first collection is FFA0:0001.
    EXPECT_EQ(list[0].hardwareIds, (std::vector<std::string>{"HID\\VID_1209&PID_0001&MI_02", "HID\\VID_1209&PID_0001",
                                                             "HID_DEVICE_UP:FFA0_U:0001", "HID_DEVICE"}));
    const auto d = EmuMouse::reportDescriptor();
    EXPECT_EQ(list[0].reportDescriptor, std::vector<std::uint8_t>(d.begin(), d.end()));

    TuiHIDData hid(TuiHIDData::Options{transport, "/nonexistent/config.ini", nullptr});
    const auto found = hid.interfacesWith(kVendorCollection);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].caps.featureReportByteLength, 4096u);
    EXPECT_EQ(found[0].caps.inputReportByteLength, 8u);
    EXPECT_TRUE(hid.interfacesWith({0x0002, 0x0001}).empty());
}

}  // namespace
}  // namespace orn
