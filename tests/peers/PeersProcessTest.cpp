#include "PeersFixture.h"

namespace orn {
namespace {

using namespace std::chrono_literals;
using test::Peers;

auto since(std::chrono::steady_clock::time_point t) { return std::chrono::steady_clock::now() - t; }

// A profile click in the window (0x1B80 acts exactly as one) completes while the monitor it
// tells is stopped; the monitor takes the reload once it runs again.
TEST_F(Peers, AStoppedMonitorDoesNotHoldTheWindowsProfileSwitch) {
    startMouse();
    startMonitor();
    const WindowAddress window = startConfig();
    ASSERT_TRUE(monitorReads(1));

    stop(*monitor);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(sendMessage(window, {kMsgMouseProfileSwitched, 2, 0}, 1000).has_value());
    EXPECT_LT(since(start), 1s);
    EXPECT_EQ(profileId(), 2u);
    // The window answers the next message at once too.
    EXPECT_TRUE(sendMessage(window, {kMsgReserved1B7E, 0, 0}, 1000).has_value());
    resume(*monitor);
    EXPECT_TRUE(sendMessage(findWindow(kMonitorClass, "").value_or(WindowAddress{}), {kMsgReserved1B7E, 0, 0}, 5000)
                    .has_value());
}

// With the window stopped, a profile switch on the mouse leaves the monitor waiting on its 0x1B80
// for a moment only: the mute button works within a second.
TEST_F(Peers, AStoppedWindowDoesNotHoldTheMonitorsMute) {
    muteOnButton4();
    startMouse();
    startMonitor();
    startConfig();
    ASSERT_TRUE(monitorReads(1));

    stop(*cfg);
    ASSERT_EQ(emu({"profile", "0"}), 0);
    ASSERT_TRUE(test::eventually([&] { return profileId() == 0u; }, 5s));  // the monitor sends 0x1B80 now
    ASSERT_FALSE(daemon->sourceMuted("testmic"));
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(emu({"press", "3"}), 0);
    EXPECT_TRUE(test::eventually([&] { return daemon->sourceMuted("testmic"); }, 5s));
    EXPECT_LT(since(start), 1s);
    resume(*cfg);
}

}  // namespace
}  // namespace orn
