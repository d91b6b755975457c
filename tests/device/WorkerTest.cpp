/*
 * Runs checks that need neither an X server nor an emulated mouse. TuiThread must skip an empty
 * buffer and hand its worker a copy taken at call time. PointerSettingsMethod must turn each
 * acceleration choice into a preset on a recording sink. GNOME's settings are checked through an
 * in-memory GSettings backend, and TuiSTDCommand must read its ini sections with defaults. Workers
 * are awaited with TuiThread::WaitForAll before results are compared.
 */
#include <gtest/gtest.h>

#include <gio/gio.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>

#include "TestSupport.h"
#include "common/desktop/PointerSettings.h"
#include "common/device/TuiSTDCommand.h"
#include "common/device/TuiThread.h"

namespace orn {
namespace {

using namespace std::chrono_literals;

TEST(TuiThread, EmptyBufferStartsNothingAndWorkerUsesItsOwnCopy) {
    std::atomic<int> calls{0};
    // With an empty span the function is never started and no worker is counted as running.
    TuiThread::ThreadCallFunction([&](std::span<Byte>) { ++calls; }, {});
    EXPECT_EQ(TuiThread::Running(), 0);

    std::mutex m;
    std::condition_variable cv;
    bool release = false;
    std::vector<Byte> seen;
    Byte buffer[3] = {1, 2, 3};
    // The worker blocks until `release`, so the caller's change to buffer[0] happens before the
    // worker reads its span. Seeing 1,2,3 shows the span is a copy made at call time.
    TuiThread::ThreadCallFunction(
        [&](std::span<Byte> copy) {
            std::unique_lock lock(m);
            cv.wait(lock, [&] { return release; });
            seen.assign(copy.begin(), copy.end());
        },
        buffer);
    buffer[0] = 9;  // the caller may change its buffer at once
    {
        std::lock_guard lock(m);
        release = true;
    }
    cv.notify_all();
    ASSERT_TRUE(TuiThread::WaitForAll(5s));
    EXPECT_EQ(seen, (std::vector<Byte>{1, 2, 3}));
    // Even after every worker finished, the function given an empty buffer has not run once.
    EXPECT_EQ(calls, 0);
}

TEST(PointerSettings, MethodAppliesPresetSpeedAndWheel) {
    auto sink = std::make_shared<RecordingSettingsSink>();
    const struct {
        TPointerSettings in;
        std::vector<std::string> want;
    } cases[] = {
        {{10, 3, 0}, {"accel 0,0,0", "speed 10", "wheel 3"}},
        {{1, 1, 1}, {"accel 7,0,1", "speed 1", "wheel 1"}},
        {{20, 5, 2}, {"accel 4,6,2", "speed 20", "wheel 5"}},
        {{7, 3, 3}, {"accel 4,0,1", "speed 7", "wheel 3"}},
        {{7, 3, 4}, {"speed 7", "wheel 3"}},
    };
    for (const auto& c : cases) {
        sink->calls.clear();
        // The settings go in as the raw bytes of TPointerSettings. Acceleration 0 to 3 each record
        // a preset, as in 2 → "accel 4,6,2", while 4 records none.
        TuiThread::ThreadCallFunction(PointerSettingsMethod(sink),
                                      std::span(reinterpret_cast<const Byte*>(&c.in), sizeof c.in));
        ASSERT_TRUE(TuiThread::WaitForAll(5s));
        EXPECT_EQ(sink->calls, c.want);
    }
}

TEST(PointerSettings, GnomeSettingsWhereTheSchemaExists) {
    ::setenv("GSETTINGS_BACKEND", "memory", 1);
    ::setenv("XDG_CURRENT_DESKTOP", "GNOME", 1);
    ::unsetenv("DISPLAY");
    // The test skips itself when the mouse schema is not installed, since g_settings_new would
    // have no schema to open.
    GSettingsSchemaSource* src = g_settings_schema_source_get_default();
    GSettingsSchema* schema =
        src ? g_settings_schema_source_lookup(src, "org.gnome.desktop.peripherals.mouse", TRUE) : nullptr;
    if (schema == nullptr) GTEST_SKIP() << "GNOME desktop schemas are not installed";
    g_settings_schema_unref(schema);
    auto sink = systemDesktopSettingsSink();
    // Wheel lines are the only value reported as not taken. The two speed checks fit (speed − 10)
    // / 10: 15 gives 0.5 and 1 gives −0.9. Acceleration 0 gives "flat" and 2 gives "adaptive".
    const PointerOutcome o = ApplyPointerSettings(*sink, {15, 3, 0}, 450);
    EXPECT_EQ(o.notTaken, std::vector<std::string>{"wheel lines 3"});
    GSettings* g = g_settings_new("org.gnome.desktop.peripherals.mouse");
    EXPECT_DOUBLE_EQ(g_settings_get_double(g, "speed"), 0.5);
    EXPECT_EQ(g_settings_get_int(g, "double-click"), 450);
    gchar* profile = g_settings_get_string(g, "accel-profile");
    EXPECT_STREQ(profile, "flat");
    g_free(profile);
    ApplyPointerSettings(*sink, {1, 3, 2});
    EXPECT_DOUBLE_EQ(g_settings_get_double(g, "speed"), -0.9);
    profile = g_settings_get_string(g, "accel-profile");
    EXPECT_STREQ(profile, "adaptive");
    g_free(profile);
    g_object_unref(g);
}

TEST(TuiSTDCommand, ReadsItsSectionsWithDefaults) {
    const auto dir = test::makeTempFolder();
    const auto ini = dir / "config.ini";
    {
        // Without an ini file the lists are empty and the driver values fall back to the
        // usbkbmf00001 names.
        TuiSTDCommand none(ini);
        EXPECT_TRUE(none.HidDeviceList().empty());
        EXPECT_EQ(none.DriverInfo().InfFileName, "usbkbmf00001.inf");
        EXPECT_EQ(none.DriverInfo().FileName, "usbkbmf00001.sys");
        EXPECT_EQ(none.DevicePath(), "\\\\.\\usbkbmf00001");
        EXPECT_EQ(none.DriverInfo().UpperFilter, 0);
    }
    // The empty id3 ends the list, so D under id4 is never read and only A and B come back.
    std::ofstream(ini) << "[devicelist]\nid1=A\nid2=B\nid3=\nid4=D\n[usbdevicelist]\nid1=U\n"
                          "[DEVICE]\nDeviceName=filt\nUpperFilter=1\n";
    TuiSTDCommand c(ini);
    EXPECT_EQ(c.HidDeviceList(), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(c.UsbDeviceList(), (std::vector<std::string>{"U"}));
    EXPECT_EQ(c.DevicePath(), "\\\\.\\filt");
    // DeviceName changes only the device path, and the service name keeps its default.
    EXPECT_EQ(c.DriverInfo().ServiceName, "usbkbmf00001");
    EXPECT_EQ(c.DriverInfo().UpperFilter, 1);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace orn
