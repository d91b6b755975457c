// ornctl watch as a user runs it: OrnMon, ornmouse-emu and ornctl as processes in a private home
// with a PulseAudio daemon of its own; the events come from the emulated mouse's reports.
#include "MuteInEveryProfile.h"
#include "ChildProcess.h"
#include "MonitorProcessFixture.h"

#include <fstream>
#include <sstream>

#include "common/device/EmuWire.h"
#include "common/storage/DMUnit.h"
#include "common/storage/Paths.h"
#include "common/ui/messaging/WindowChannel.h"
#include "common/ui/messaging/WindowMessages.h"

namespace orn {
namespace {

using namespace std::chrono_literals;

using test::bin;

class OrnctlWatch : public test::MonitorProcessTest {
protected:
    // `ornctl watch ARGS`, its output into `out` and its errors into `err`.
    std::unique_ptr<test::ChildProcess> startWatch(const std::string& args) {
        return std::make_unique<test::ChildProcess>(std::vector<std::string>{
            "/bin/sh", "-c", "exec '" + bin("ornctl") + "' watch " + args + " >'" + out.string() + "' 2>'" + err.string() + "'"});
    }
    static std::string slurp(const std::filesystem::path& p) {
        std::ifstream in(p);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::filesystem::path out = home.root() / "watch.out", err = home.root() / "watch.err";
};

TEST_F(OrnctlWatch, WithoutAMonitorItSaysSoAndFails) {
    auto w = startWatch("");
    EXPECT_EQ(w->waitExit(10s), 1);
    EXPECT_EQ(slurp(err), "ornctl: no monitor is running (start OrnMon): watch gets the mouse's events from it\n");
    EXPECT_EQ(slurp(out), "");
}

TEST_F(OrnctlWatch, ProfileButtonAndMuteEventsOfTheEmulatedMouseAsJsonLines) {
    test::storeMuteOnButton4InEveryProfile();
    test::ChildProcess mouse({bin("ornmouse-emu"), "run"});
    ASSERT_TRUE(test::eventually(test::emulatedMouseServing));
    test::ChildProcess monitor({bin("OrnMon")});
    ASSERT_TRUE(test::eventually([&] { return findWindow(kMonitorClass, kMonitorCaption).has_value(); }));
    auto watch = startWatch("--json");

    // The monitor reads the mouse about 3 s after its start; a profile report is harmless to repeat
    // until the watch shows one.
    ASSERT_TRUE(test::eventually([&] {
        emu("profile", 0);
        return test::eventually([&] { return !slurp(out).empty(); }, 1s);
    }));
    const std::size_t before = slurp(out).size();
    ASSERT_EQ(emu("profile", 2), 0);
    ASSERT_EQ(emu("press", 3), 0);  // Mute(Microphone): a press and the mute
    ASSERT_EQ(emu("press", 5), 0);  // a plain report to the PC
    ASSERT_TRUE(test::eventually([&] { return slurp(out).size() > before && slurp(out).ends_with("\"button\":6}\n"); }));
    EXPECT_EQ(slurp(out).substr(before),
              "{\"version\":1,\"event\":\"profile\",\"profile\":3}\n"
              "{\"version\":1,\"event\":\"button\",\"button\":4}\n"
              "{\"version\":1,\"event\":\"mute\",\"button\":4}\n"
              "{\"version\":1,\"event\":\"button\",\"button\":6}\n");
    EXPECT_TRUE(test::eventually([&] { return daemon->sourceMuted("testmic"); }));

    // Interrupted, it ends well and says goodbye; the monitor posts to it no more.
    ::kill(watch->pid(), SIGINT);
    EXPECT_EQ(watch->waitExit(10s), 0);
    EXPECT_EQ(slurp(err), "");

    // A watch whose monitor ends says so and fails.
    auto orphan = startWatch("");
    ASSERT_TRUE(test::eventually([&] { return !slurp(err).empty(); }));
    EXPECT_EQ(slurp(err), "Watching the mouse's events through the monitor; Ctrl+C ends.\n");
    monitor.terminate();
    EXPECT_EQ(monitor.waitExit(10s), 0);
    EXPECT_EQ(orphan->waitExit(10s), 1);
    EXPECT_NE(slurp(err).find("ornctl: watch: the monitor ended\n"), std::string::npos) << slurp(err);
}

}  // namespace
}  // namespace orn
