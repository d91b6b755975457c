// A profile chosen with the mouse's own button while the window is closed: every program takes it
// as the current profile, and the next apply keeps the mouse on it.
#include "PeersFixture.h"

#include <sstream>

#include "common/device/DeviceProtocol.h"

namespace orn {
namespace {

using namespace std::chrono_literals;
using test::Peers;

// The payloads of the memory writes (command 2) to `address` in the emulator's log.
std::vector<int> writtenBytes(const std::string& log, int address) {
    std::vector<int> out;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream in(line);
        std::string kind;
        in >> kind;
        std::vector<int> b;
        for (std::string h; in >> h;) b.push_back(std::stoi(h, nullptr, 16));
        if (kind == "SET" && b.size() > 8 && b[1] == 2 && (b[2] | b[3] << 8) == address) out.push_back(b[8]);
    }
    return out;
}

TEST_F(Peers, AProfileChosenOnTheMouseIsTheCurrentOneForEveryProgram) {
    const auto log = home.root() / "emu.log";
    startMouse({"--log", log.string()});
    startMonitor();
    ASSERT_TRUE(monitorReads(1));
    const Run profile1Before = ornctl("show 1");

    ASSERT_EQ(emu({"profile", "3"}), 0);
    ASSERT_TRUE(test::eventually([&] { return profileId() == 3u; }, 10s));
    EXPECT_TRUE(test::eventually([&] { return ornctl("show").out.find("Profile4 (current)") != std::string::npos; }, 10s))
        << ornctl("show").out;

    const Run apply = ornctl("apply --all");
    EXPECT_EQ(apply.code, 0) << apply.out << apply.err;
    const auto active = writtenBytes(slurp(log), devmem::kActiveProfile);
    ASSERT_FALSE(active.empty());
    EXPECT_EQ(active.back(), 3) << "the apply switched the mouse away from its own choice";
    const Run verify = ornctl("verify all");
    EXPECT_EQ(verify.code, 0) << verify.out << verify.err;
    // The mouse's level of Profile4 stays Profile4's: Profile1 is as it was.
    EXPECT_EQ(ornctl("show 1").out, profile1Before.out);

    // A monitor started later starts from the mouse's choice.
    monitor.reset();
    startMonitor();
    const Run show = ornctl("show");
    EXPECT_NE(show.out.find("Profile4 (current)"), std::string::npos) << show.out;
}

}  // namespace
}  // namespace orn
