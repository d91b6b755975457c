// Pointer settings for KDE Plasma: the properties written to KWin's input devices over a private
// session bus (a stand-in written from KWin's published interface: kwin_wayland itself needs some
// 750 packages), and the per-device group kept in kcminputrc.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "TestSupport.h"
#include "common/desktop/KWinPointerSink.h"
#include "common/desktop/KcmInputRc.h"

// Passed to posix_spawn so the spawned script inherits the DBUS_SESSION_BUS_ADDRESS and
// XDG_CONFIG_HOME that SetUp has just set.
extern char** environ;

namespace orn {
namespace {

// A file that does not exist yet yields an empty string, which lets the polling loop in SetUp keep
// waiting instead of failing.
std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(KcmInputRc, EntriesAreSetInTheirGroupAndEverythingElseStays) {
    // The numeric IDs go in as given; the brackets in the name are escaped as \x5b and \x5d so
    // they cannot close the group header early.
    const std::string header = LibinputGroupHeader(4617, 1, "Orn [X] Mouse");
    EXPECT_EQ(header, "[Libinput][4617][1][Orn \\x5bX\\x5d Mouse]");
    // Each case is a kcminputrc text before and after setting A=1 and B=2 in group [G]; an empty
    // file gets the group alone, and a file without it gets the group appended after a blank line.
    const struct {
        const char* before;
        const char* after;
    } cases[] = {
        {"", "[G]\nA=1\nB=2\n"},
        {"[Mouse]\nX=5\n", "[Mouse]\nX=5\n\n[G]\nA=1\nB=2\n"},
        // an existing key is replaced in place, a missing one joins the group before its blank line
        {"[G]\nB=7\n# kept\n\n[Other]\nA=9\n", "[G]\nB=2\n# kept\nA=1\n\n[Other]\nA=9\n"},
        {"[Other]\nA=9\n[G]\nA=0\n", "[Other]\nA=9\n[G]\nA=1\nB=2\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SetKConfigEntries(c.before, "[G]", {{"A", "1"}, {"B", "2"}}), c.after) << c.before;
}

class KWinPointer : public ::testing::Test {
protected:
    void SetUp() override {
        // SetUp repoints XDG_CONFIG_HOME into this folder, so kcminputrc and kdeglobals are
        // written here and removed in TearDown.
        dir = test::makeTempFolder();
        ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        // The daemon forks into the background and prints its bus address and its pid on two lines
        // of its standard output.
        FILE* p = ::popen("dbus-daemon --session --fork --print-address=1 --print-pid=1", "r");
        ASSERT_NE(p, nullptr);
        char address[512] = {}, pid[32] = {};
        const bool read = std::fgets(address, sizeof address, p) && std::fgets(pid, sizeof pid, p);
        ::pclose(p);
        if (!read) GTEST_SKIP() << "no dbus-daemon";
        // The trailing newline is cut so the address can be used as an environment value.
        address[std::strcspn(address, "\n")] = 0;
        busPid = std::atoi(pid);
        ::setenv("DBUS_SESSION_BUS_ADDRESS", address, 1);
        const std::string script = std::string(ORN_TESTS_DIR) + "/fake_kwin.py";
        const std::string log = (dir / "kwin.log").string();
        const char* argv[] = {"/usr/bin/python3", script.c_str(), log.c_str(), nullptr};
        ASSERT_EQ(::posix_spawn(&fakePid, argv[0], nullptr, nullptr, const_cast<char**>(argv), environ), 0);
        // Waits up to 200 × 25 ms = 5 s for the script to log "ready", the first line it writes.
        for (int i = 0; i < 200 && slurp(dir / "kwin.log").find("ready") == std::string::npos; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        ASSERT_NE(slurp(dir / "kwin.log").find("ready"), std::string::npos) << "the stand-in did not start";
    }
    void TearDown() override {
        // The script is a child of this process and is reaped with waitpid; the forked bus daemon
        // is not a child, so it is only signalled.
        if (fakePid > 0) ::kill(fakePid, SIGTERM), ::waitpid(fakePid, nullptr, 0);
        if (busPid > 0) ::kill(busPid, SIGTERM);
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
        std::error_code ec;
        // The error_code overload keeps TearDown from throwing if removal fails.
        std::filesystem::remove_all(dir, ec);
    }
    std::filesystem::path dir;
    pid_t fakePid = -1;
    int busPid = -1;
};

TEST_F(KWinPointer, TheMouseGetsSpeedProfileAndScrollFactorAndKcminputrcKeepsThem) {
    auto sink = MakeKWinPointerSink();
    ASSERT_NE(sink, nullptr);
    // Speed 17 gives acceleration 0.7 and 6 lines give scroll factor 6 / 3 = 2.0; acceleration 0
    // selects the flat profile, stored as PointerAccelerationProfile=1.
    ApplyPointerSettings(*sink, {17, 6, 0});  // speed 17, 6 lines a notch, no acceleration
    // Only event3 appears, so the script's other devices received no properties.
    EXPECT_EQ(slurp(dir / "kwin.log"),
              "ready\n"
              "event3 pointerAccelerationProfileFlat True\n"
              "event3 pointerAccelerationProfileAdaptive False\n"
              "event3 pointerAcceleration 0.7\n"
              "event3 scrollFactor 2.0\n");  // the touchpad and the keyboard keep theirs
    EXPECT_EQ(slurp(dir / "config" / "kcminputrc"),
              "[Libinput][4617][1][Orn Quellrider Mouse]\n"
              "PointerAccelerationProfile=1\n"
              "PointerAcceleration=0.700\n"
              "ScrollFactor=2\n");

    // Speed 3 gives −0.7 and 1 line gives 1 / 3; acceleration 2 is stored as profile 2.
    ApplyPointerSettings(*sink, {3, 1, 2});
    const std::string rc = slurp(dir / "config" / "kcminputrc");
    EXPECT_NE(rc.find("PointerAccelerationProfile=2\nPointerAcceleration=-0.700\nScrollFactor=0.333333\n"),
              std::string::npos)
        << rc;
}

// A Plasma session: the speed goes to KWin's mouse, the double-click time to kdeglobals, where
// KDE's programs read it.
TEST_F(KWinPointer, APlasmaSessionSendsTheDoubleClickTimeToKdeglobals) {
    ::setenv("XDG_CURRENT_DESKTOP", "KDE", 1);
    std::filesystem::create_directories(dir / "config");
    std::ofstream(dir / "config" / "kdeglobals") << "[General]\nfont=Sans\n";
    auto sink = systemDesktopSettingsSink();
    // 480 is the double-click time in milliseconds, which ends up as DoubleClickInterval in
    // kdeglobals.
    const PointerOutcome o = ApplyPointerSettings(*sink, {17, 6, 0}, 480);
    EXPECT_EQ(o.desktop, "KDE Plasma");
    EXPECT_TRUE(o.notTaken.empty()) << DescribePointerOutcome(o);
    EXPECT_NE(slurp(dir / "kwin.log").find("event3 pointerAcceleration 0.7\n"), std::string::npos);
    // The existing [General] group stays, and [KDE] is appended after a blank line.
    EXPECT_EQ(slurp(dir / "config" / "kdeglobals"), "[General]\nfont=Sans\n\n[KDE]\nDoubleClickInterval=480\n");
}

// KWin lists no pointer devices (no KWin answers): that is said, and the double-click time still goes.
TEST(KdePlasmaWithoutDevices, WhatKWinCannotTakeIsToldWithTheReason) {
    const auto dir = test::makeTempFolder();
    ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    ::setenv("XDG_CURRENT_DESKTOP", "KDE", 1);
    // Without these variables no session bus can be reached, so KWin lists no devices.
    for (const char* v : {"DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"}) ::unsetenv(v);
    auto sink = systemDesktopSettingsSink();
    const PointerOutcome o = ApplyPointerSettings(*sink, {12, 3, 1}, 500);
    EXPECT_EQ(DescribePointerOutcome(o),
              "KDE Plasma took double-click time 500 ms; it did not take acceleration 1, pointer speed 12, wheel lines 3 "
              "(KWin lists no pointer devices on the session bus)");
    // With no kdeglobals present, the file holds only the new group.
    EXPECT_EQ(slurp(dir / "kdeglobals"), "[KDE]\nDoubleClickInterval=500\n");
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

TEST(KWinPointerValues, SpeedAndWheelLinesMapOntoKWinsRanges) {
    const struct {
        int in;
        double acceleration, scroll;
    } cases[] = {{1, -0.9, 1 / 3.0}, {10, 0.0, 10 / 3.0}, {20, 1.0, 20 / 3.0}, {25, 1.0, 25 / 3.0}, {0, -1.0, 0.1}};
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(KWinPointerAcceleration(c.in), c.acceleration) << c.in;
        EXPECT_DOUBLE_EQ(KWinScrollFactor(c.in), c.scroll) << c.in;
    }
}

}  // namespace
}  // namespace orn
