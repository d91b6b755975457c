// HID device access against emulated mice on their real sockets.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <thread>

#include "TestSupport.h"
#include "common/device/DebugOutput.h"
#include "common/device/DeviceProtocol.h"

namespace orn {
namespace {

using namespace std::chrono_literals;
using test::EmuFixture;

std::unique_ptr<THIDDataParam> param(std::vector<Byte> report, std::string deviceId = "") {
    auto p = std::make_unique<THIDDataParam>();
    p->UsageAndPage = kVendorCollection;
    p->DeviceID = std::move(deviceId);
    std::copy(report.begin(), report.end(), p->Data.Bytes.begin());
    p->Data.DATASIZE = static_cast<Cardinal>(report.size());
    return p;
}

class HidAccess : public EmuFixture {
protected:
    // The owner's thread of the readers. A member, so that it outlives them: TearDown joins the
    // readers (by destroying the TuiHIDData) before any member goes.
    QueueExecutor owner;

    // The reader is connected once a report sent now reaches it: press until one is delivered.
    static bool pressUntil(EmuServer& mouse, QueueExecutor& owner, const std::function<bool()>& delivered) {
        const auto end = std::chrono::steady_clock::now() + 10s;
        while (!delivered() && std::chrono::steady_clock::now() < end) {
            mouse.pressKey(9);
            owner.runUntil(20ms, delivered);
        }
        return delivered();
    }
};

TEST_F(HidAccess, NoDeviceMeansFalseAndNonzero) {
    TuiHIDData& h = makeHid();
    auto p = param(test::padded({2, 6, 0}, 16));
    EXPECT_FALSE(h.IsDeviceExist(*p));
    EXPECT_NE(h.HidFindAndSetFeatureReport(*p), 0u);
    EXPECT_NE(h.HidFindAndGetFeatureReport(*p), 0u);
}

TEST_F(HidAccess, EveryMatchingInterfaceIsServed) {
    startMouse();
    startMouse();
    TuiHIDData& h = makeHid();
    auto p = param(test::padded({2, 6, 1}, 16));
    EXPECT_TRUE(h.IsDeviceExist(*p));
    EXPECT_EQ(h.HidFindAndSetFeatureReport(*p), 0u);
    for (std::size_t i = 0; i < 2; ++i)
        EXPECT_EQ(servers[i]->withMouse([](EmuMouse& m) { return m.updateStates(); }), std::vector<int>{1});
    // Another usage pair finds nothing.
    p->UsageAndPage = {0x0002, 0x0001};
    EXPECT_FALSE(h.IsDeviceExist(*p));
}

TEST_F(HidAccess, HardwareIdFilter) {
    startMouse();
    const std::string ours = "HID\\VID_1209&PID_0001&MI_00";
    {
        TuiHIDData& h = makeHid();
        EXPECT_TRUE(h.IsDeviceExist(*param({}, "*")));
        EXPECT_TRUE(h.IsDeviceExist(*param({}, "hid\\vid_1209&pid_0001")));  // case does not matter
        EXPECT_FALSE(h.IsDeviceExist(*param({}, "HID\\VID_1209&PID_0002")));
        EXPECT_FALSE(h.IsDeviceExist(*param({}, "HID\\VID_1209")));  // whole strings only
    }
    std::ofstream(configIni) << "[IncludeHIDDeviceList]\nid1=HID\\VID_AAAA&PID_0001\nid2=" << ours
                             << "\nid4=HID\\VID_BBBB&PID_0001\n";
    TuiHIDData& listed = makeHid();
    EXPECT_EQ(listed.GetHIDDeviceList(), (std::vector<std::string>{"HID\\VID_AAAA&PID_0001", ours}));
    EXPECT_TRUE(listed.IsDeviceExist(*param({})));
    EXPECT_TRUE(listed.IsDeviceExist(*param({}, "*")));
    std::ofstream(configIni) << "[IncludeHIDDeviceList]\nid1=HID\\VID_AAAA&PID_0001\n";
    TuiHIDData& other = makeHid();
    EXPECT_FALSE(other.IsDeviceExist(*param({})));
    EXPECT_TRUE(other.IsDeviceExist(*param({}, ours)));  // an explicit ID overrides the list
}

// The format reads id1 to id101; more ids are told on stderr, not read.
TEST_F(HidAccess, DeviceListStopsAtItsHundredAndFirstKeyWithAWarning) {
    for (const int count : {101, 150}) {
        {
            std::ofstream ini(configIni);
            ini << "[IncludeHIDDeviceList]\n";
            for (int i = 1; i <= count; ++i) ini << "id" << i << "=HID\\VID_1209&PID_" << i << "\n";
        }
        ::testing::internal::CaptureStderr();
        TuiHIDData& h = makeHid();
        const std::string warned = ::testing::internal::GetCapturedStderr();
        ASSERT_EQ(h.GetHIDDeviceList().size(), 101u) << count;
        EXPECT_EQ(h.GetHIDDeviceList().back(), "HID\\VID_1209&PID_101");
        if (count == 101) {
            EXPECT_EQ(warned, "");
        } else {
            EXPECT_NE(warned.find("49 more ids after id101"), std::string::npos) << warned;
        }
    }
}

TEST_F(HidAccess, TooLongReportIsSkipped) {
    startMouse();
    TuiHIDData& h = makeHid();
    auto p = param(test::padded({6}, 4097));
    EXPECT_NE(h.HidFindAndSetFeatureReport(*p), 0u);
    EXPECT_TRUE(test::readLines(logOf(0)).empty());
    // The mouse has no output report: writes find no interface long enough.
    EXPECT_FALSE(h.HidFindAndWriteDevice(*param({0, 1, 2}, "")));
}

TEST_F(HidAccess, ReadersDeliverOnOwnersThreadWithReportIdSplitOff) {
    EmuServer& mouse = startMouse();
    TuiHIDData& h = makeHid(&owner);
    std::vector<std::vector<Byte>> got;
    std::vector<Byte> ids;
    const auto ownerThread = std::this_thread::get_id();
    h.OnData = [&](const std::string& id, const std::string& path, Byte reportId, const Byte* data, Word size) {
        EXPECT_EQ(std::this_thread::get_id(), ownerThread);
        EXPECT_EQ(id, "HID\\VID_1209&PID_0001&MI_00");
        EXPECT_EQ(path, mouse.socketPath().string());
        ids.push_back(reportId);
        got.emplace_back(data, data + size);
    };
    h.HidFindAndReadDevice(kVendorCollection, "*");
    // Reports sent once the read has started all arrive, none lost to the reader's start.
    mouse.switchProfile(3);
    mouse.sendInput(std::vector<Byte>{7});  // a report of the ID alone: zero data bytes
    mouse.pressKey(23);
    ASSERT_TRUE(owner.runUntil(10s, [&] { return got.size() >= 3; }));
    EXPECT_EQ(ids, (std::vector<Byte>{8, 7, 7}));
    EXPECT_EQ(got[0], (std::vector<Byte>{1, 3, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(got[1].empty());
    EXPECT_EQ(got[2], (std::vector<Byte>{0, 0, 0x80, 0, 0, 0, 0}));
    h.HidStopRead();
}

TEST_F(HidAccess, StopEndsReaderInsideDeliveryAndNothingFollows) {
    EmuServer& mouse = startMouse();
    TuiHIDData& h = makeHid(&owner);
    int delivered = 0;
    h.OnData = [&](const std::string&, const std::string&, Byte, const Byte*, Word) {
        ++delivered;
        // The owner stops reading from inside a delivery, while the reader waits for it.
        h.HidStopRead();
    };
    h.HidFindAndReadDevice(kVendorCollection, "*");
    ASSERT_TRUE(pressUntil(mouse, owner, [&] { return delivered > 0; }));
    // More reports: the reader has ended (the destructor joins it; a reader still reading would
    // hang here) and whatever it might have queued delivers nothing.
    mouse.pressKey(2);
    mouse.pressKey(3);
    hid.reset();
    owner.runPending();
    EXPECT_EQ(delivered, 1);
}

TEST_F(HidAccess, StopWhileDeliveryIsQueuedDeliversNothing) {
    EmuServer& mouse = startMouse();
    TuiHIDData& h = makeHid(&owner);
    std::atomic<int> delivered{0};
    std::atomic<int> traced{0};
    h.Trace = [&](TuiHIDData::TraceKind k, const std::string&, std::span<const Byte>) {
        if (k == TuiHIDData::TraceKind::Input) ++traced;
    };
    h.OnData = [&](const std::string&, const std::string&, Byte, const Byte*, Word) { ++delivered; };
    h.HidFindAndReadDevice(kVendorCollection, "*");
    // Reports pile up as queued deliveries while the owner does not run them.
    const auto end = std::chrono::steady_clock::now() + 5s;
    while (traced == 0 && std::chrono::steady_clock::now() < end) {
        mouse.pressKey(4);
        std::this_thread::sleep_for(5ms);
    }
    ASSERT_GT(traced.load(), 0);
    h.HidStopRead();
    owner.runPending();
    EXPECT_EQ(delivered.load(), 0);
}

TEST_F(HidAccess, DeviceGoneRaisesNotConnectedOncePerReader) {
    startMouse();
    TuiHIDData& h = makeHid();
    std::mutex m;
    std::vector<std::string> gone;
    std::atomic<int> data{0};
    h.FastOnData = true;
    h.OnData = [&](const std::string&, const std::string&, Byte, const Byte*, Word) { ++data; };
    h.OnDeviceNotConnected = [&](const std::string& id, const std::string&) {
        std::lock_guard lock(m);
        gone.push_back(id);
    };
    // Two reads without a stop: two readers on the one interface.
    h.HidFindAndReadDevice(kVendorCollection, "*");
    h.HidFindAndReadDevice(kVendorCollection, "*");
    const auto end = std::chrono::steady_clock::now() + 5s;
    while (data < 2 && std::chrono::steady_clock::now() < end) {
        servers[0]->pressKey(0);
        std::this_thread::sleep_for(5ms);
    }
    ASSERT_GE(data.load(), 2);
    ::unsetenv("ORN_DEBUG");
    testing::internal::CaptureStderr();
    servers.clear();  // unplugged
    const auto end2 = std::chrono::steady_clock::now() + 5s;
    for (;;) {
        {
            std::lock_guard lock(m);
            if (gone.size() >= 2 || std::chrono::steady_clock::now() > end2) break;
        }
        std::this_thread::sleep_for(5ms);
    }
    hid.reset();  // joins the readers
    // The debugging line of a lost mouse stays in its category, which is off by default.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(gone, (std::vector<std::string>{"HID\\VID_1209&PID_0001&MI_00", "HID\\VID_1209&PID_0001&MI_00"}));
}

TEST(DebugOutput, OnlyNamedCategoriesAreEnabled) {
    const struct {
        const char* rules;
        bool enabled;
    } cases[] = {{nullptr, false}, {"", false},          {"orn.device", true}, {"orn.apply,orn.device", true},
                 {"*", true},      {"orn.dev", false},   {"orn.device2", false}, {"orn.apply,", false}};
    for (const auto& c : cases)
        EXPECT_EQ(DebugCategoryEnabled("orn.device", c.rules), c.enabled) << (c.rules ? c.rules : "(unset)");
}

}  // namespace
}  // namespace orn
