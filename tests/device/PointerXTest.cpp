// The pointer settings as the X server receives them, on an Xvfb of the test's own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "common/desktop/PointerSettings.h"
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
        // Plain X: no GNOME settings to write to.
        for (const char* v : {"GSETTINGS_BACKEND", "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"}) ::unsetenv(v);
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
    auto sink = systemDesktopSettingsSink([](const std::string&) {});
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

// The wheel lines have no place on X: the apply is told so instead of the value vanishing.
TEST_F(PointerOnX, WheelLinesAreReportedAsNotApplied) {
    std::vector<std::string> notes;
    auto sink = systemDesktopSettingsSink([&](const std::string& n) { notes.push_back(n); });
    ApplyPointerSettings(*sink, {10, 5, 0});
    EXPECT_EQ(notes, std::vector<std::string>{"the wheel lines (5 per notch) not applied: the desktop (X server) has no "
                                              "such setting"});
}

TEST(PointerNoDesktop, OneNoteWhenNoDesktopTakesAnything) {
    for (const char* v : {"DISPLAY", "GSETTINGS_BACKEND", "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"}) ::unsetenv(v);
    std::vector<std::string> notes;
    auto sink = systemDesktopSettingsSink([&](const std::string& n) { notes.push_back(n); });
    ApplyPointerSettings(*sink, {10, 5, 1});
    EXPECT_EQ(notes, std::vector<std::string>{"pointer settings not applied: no desktop session (GNOME, KDE Plasma or X) to take them"});
}

}  // namespace
}  // namespace orn
