// The emulated mouse stopped (SIGSTOP) in the middle of a run of requests: a late reply is never
// taken for a later request's, and a mouse that stays stopped costs one wait, not one per report.
#include "PeersFixture.h"

#include <sstream>
#include <thread>

#include "common/device/DeviceProtocol.h"
#include "common/device/TuiHIDData.h"

namespace orn {
namespace {

using namespace std::chrono_literals;
using test::Peers;

// The failed reports ornctl names on stderr, one per line after the heading.
std::vector<std::string> namedFailures(const std::string& err) {
    std::vector<std::string> out;
    std::istringstream in(err);
    for (std::string line; std::getline(in, line);)
        if (line.starts_with("  ")) out.push_back(line.substr(2));
    return out;
}

// The mouse stops just after the apply's first report, for less than a device call's bound.
TEST_F(Peers, AnApplyThroughAStoppedMouseNamesTheRefusedWriteAndOnlyIt) {
    const auto log = home.root() / "emu.log";
    startMouse({"--refuse-write", "0x0390", "--log", log.string()});
    auto apply = startOrnctl("apply --all");
    ASSERT_TRUE(stopMouseOnceItIsWritten(log));
    std::this_thread::sleep_for(4s);
    ::kill(mouse->pid(), SIGCONT);
    const Run r = finish(*apply, 60s);
    EXPECT_EQ(r.code, 1) << r.out << r.err;
    const auto failed = namedFailures(r.err);
    ASSERT_EQ(failed.size(), 1u) << r.out << r.err;
    EXPECT_NE(failed[0].find("(0x0390)"), std::string::npos) << failed[0];
}

TEST_F(Peers, AMouseThatStaysStoppedEndsTheApplyAfterOneWait) {
    const auto log = home.root() / "emu.log";
    startMouse({"--log", log.string()});
    auto apply = startOrnctl("apply --all");
    ASSERT_TRUE(stopMouseOnceItIsWritten(log));
    const auto start = std::chrono::steady_clock::now();
    const Run r = finish(*apply, 60s);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 8s);
    EXPECT_EQ(r.code, 1) << r.out << r.err;
    EXPECT_FALSE(namedFailures(r.err).empty()) << r.out << r.err;
    ::kill(mouse->pid(), SIGCONT);
    const Run again = ornctl("apply --all");
    EXPECT_EQ(again.code, 0) << again.out << again.err;
}

// Over one connection: the write in flight when the mouse stopped goes unanswered; its reply,
// which comes once the mouse runs again, is not taken for the refused write that follows.
TEST_F(Peers, ALateReplyIsNotTakenForTheNextRequests) {
    startMouse({"--refuse-write", "0x0390"});
    TuiHIDData hid;
    const TuiHIDData::Burst burst(hid);
    ASSERT_EQ(WriteDeviceByte(hid, 1, 0x0190), 0u);  // listed and connected
    ::kill(mouse->pid(), SIGSTOP);
    EXPECT_EQ(WriteDeviceByte(hid, 2, 0x0190), static_cast<Cardinal>(ETIMEDOUT));
    ::kill(mouse->pid(), SIGCONT);
    std::this_thread::sleep_for(300ms);  // the late reply is there now
    EXPECT_NE(WriteDeviceByte(hid, 3, 0x0390), 0u);
    EXPECT_EQ(WriteDeviceByte(hid, 4, 0x0190), 0u);
}

}  // namespace
}  // namespace orn
