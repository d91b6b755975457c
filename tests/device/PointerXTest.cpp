// The pointer settings as the X server receives them, on an Xvfb of the test's own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "common/desktop/PointerSettings.h"
#include "common/desktop/PointerTargetChoice.h"
#include "common/desktop/XfceSink.h"
#include "tests/input/Xvfb.h"

// Last: the X headers define macros (None, Bool) that other headers use as names.
#include <X11/Xlib.h>

namespace orn {
namespace {

class PointerOnX : public ::testing::Test {
protected:
    // One server for the suite: starting one takes a good part of a second.
    static void SetUpTestSuite() {
        server = new test::Xvfb;
        why = server->start();
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    void SetUp() override {
        if (why == "Xvfb is not installed") GTEST_SKIP() << why;
        ASSERT_EQ(why, "");
        ::setenv("DISPLAY", server->display().c_str(), 1);
        // Another desktop on X11: the X server's pointer control.
        for (const char* v : {"GSETTINGS_BACKEND", "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR", "WAYLAND_DISPLAY"})
            ::unsetenv(v);
        ::setenv("XDG_CURRENT_DESKTOP", "i3", 1);
        ::setenv("XDG_SESSION_TYPE", "x11", 1);
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
    }
    void TearDown() override {
        if (display) XCloseDisplay(display);
        ::unsetenv("DISPLAY");
    }
    // numerator / denominator and threshold as the server holds them.
    std::pair<double, int> control() {
        int num = 0, den = 0, threshold = 0;
        XGetPointerControl(display, &num, &den, &threshold);
        return {den ? double(num) / den : 0.0, threshold};
    }

    static test::Xvfb* server;
    static std::string why;
    Display* display = nullptr;
};

test::Xvfb* PointerOnX::server = nullptr;
std::string PointerOnX::why;

// X has no pointer speed of its own: the speed scales the multiplier of the acceleration level.
TEST_F(PointerOnX, SpeedAndAccelerationReachTheServerTogether) {
    auto sink = systemDesktopSettingsSink();
    const struct {
        TPointerSettings in;
        double factor;
        int threshold;
    } cases[] = {
        {{10, 3, 0}, 1.0, 1},  // the middle speed without acceleration: unchanged movement
        {{5, 3, 0}, 0.5, 1},
        {{20, 3, 0}, 2.0, 1},
        {{10, 3, 1}, 2.0, 7},  // preset 7,0,1
        {{15, 3, 2}, 4.5, 6},  // preset 4,6,2: three times, from six pixels
        {{4, 3, 3}, 0.8, 4},   // preset 4,0,1
    };
    for (const auto& c : cases) {
        ApplyPointerSettings(*sink, c.in);
        const auto [factor, threshold] = control();
        EXPECT_DOUBLE_EQ(factor, c.factor) << c.in.PointerSpeed << "/" << c.in.Acceleration;
        EXPECT_EQ(threshold, c.threshold) << c.in.PointerSpeed << "/" << c.in.Acceleration;
    }
}

// What plain X does not keep is told as not taken instead of vanishing.
TEST_F(PointerOnX, WheelLinesAndDoubleClickAreToldAsNotTaken) {
    auto sink = systemDesktopSettingsSink();
    const PointerOutcome o = ApplyPointerSettings(*sink, {10, 5, 0}, 450);
    EXPECT_EQ(o.desktop, "the X server");
    EXPECT_EQ(o.applied, (std::vector<std::string>{"acceleration off", "pointer speed 10"}));
    EXPECT_EQ(o.notTaken, (std::vector<std::string>{"wheel lines 5", "double-click time 450 ms"}));
    EXPECT_EQ(DescribePointerOutcome(o),
              "the X server took acceleration off, pointer speed 10; it did not take wheel lines 5, double-click time 450 ms");
}

// Under GNOME on Wayland, Xwayland's pointer control changes nothing the user feels: it is left alone.
TEST_F(PointerOnX, GnomeSessionLeavesTheXPointerControlAlone) {
    ::setenv("XDG_CURRENT_DESKTOP", "GNOME", 1);
    ::setenv("XDG_SESSION_TYPE", "wayland", 1);
    ::setenv("GSETTINGS_BACKEND", "memory", 1);
    const auto before = control();
    auto sink = systemDesktopSettingsSink();
    const PointerOutcome o = ApplyPointerSettings(*sink, {20, 3, 2}, 450);
    EXPECT_EQ(control(), before);
    EXPECT_EQ(o.desktop, "GNOME");
}

TEST(PointerTargetChoice, TheSessionsDesktopChoosesTheTarget) {
    const struct {
        const char* desktop;
        const char* type;
        bool wayland, x;
        PointerTarget want;
    } cases[] = {
        {"GNOME", "wayland", true, true, PointerTarget::Gnome},  // not Xwayland's pointer control
        {"ubuntu:GNOME", "x11", false, true, PointerTarget::Gnome},
        {"KDE", "wayland", true, true, PointerTarget::KdePlasma},  // not GNOME's settings
        {"KDE", "x11", false, true, PointerTarget::KdePlasma},
        {"XFCE", "x11", false, true, PointerTarget::Xfce},  // not treated as GNOME
        {"X-Cinnamon", "x11", false, true, PointerTarget::XServer},
        {"i3", "", false, true, PointerTarget::XServer},
        {"", "", false, true, PointerTarget::XServer},
        {"sway", "wayland", true, true, PointerTarget::Nowhere},  // Xwayland only: nothing felt
        {"", "", true, true, PointerTarget::Nowhere},
        {"", "tty", false, false, PointerTarget::Nowhere},
        {"", "x11", false, false, PointerTarget::Nowhere},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChoosePointerTarget(c.desktop, c.type, c.wayland, c.x), c.want) << c.desktop << "/" << c.type;
}

TEST(PointerNoDesktop, NothingTakenAndTheSessionIsNamed) {
    for (const char* v : {"DISPLAY", "GSETTINGS_BACKEND", "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"}) ::unsetenv(v);
    ::setenv("XDG_CURRENT_DESKTOP", "sway", 1);
    ::setenv("XDG_SESSION_TYPE", "wayland", 1);
    auto sink = systemDesktopSettingsSink();
    const PointerOutcome o = ApplyPointerSettings(*sink, {10, 5, 1}, 300);
    EXPECT_TRUE(o.applied.empty());
    EXPECT_EQ(DescribePointerOutcome(o),
              "not applied: acceleration 1, pointer speed 10, wheel lines 5, double-click time 300 ms (this "
              "session (XDG_CURRENT_DESKTOP=sway, XDG_SESSION_TYPE=wayland) keeps no pointer settings the suite can write)");
}

// An Xfce session is no GNOME one: without xfconf-query its store is said to be out of reach.
TEST(PointerXfce, WithoutXfconfQueryTheStoreIsToldUnreachable) {
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", "/nonexistent", 1);
    ::setenv("XDG_CURRENT_DESKTOP", "XFCE", 1);
    ::setenv("GSETTINGS_BACKEND", "memory", 1);
    auto sink = systemDesktopSettingsSink();
    const PointerOutcome o = ApplyPointerSettings(*sink, {10, 3, 0}, 400);
    ::setenv("PATH", path.c_str(), 1);
    EXPECT_EQ(o.desktop, "Xfce");
    EXPECT_TRUE(o.applied.empty());
    EXPECT_EQ(o.limits, "Xfce's settings store is not reachable: xfconf-query is not installed");
}

TEST(XfcePointerDevices, DevicesAreTheFirstPathPartOfTheirProperties) {
    EXPECT_EQ(XfcePointerDevices("/Orn_Mouse/Acceleration\n/Orn_Mouse/Threshold\n/Touch_Pad/RightHanded\n/Loose\n"),
              (std::vector<std::string>{"Orn_Mouse", "Touch_Pad"}));
    EXPECT_TRUE(XfcePointerDevices("").empty());
}

}  // namespace
}  // namespace orn
