// Several programs reaching the emulated mouse and the store at once, as users and scripts do:
// every ornctl is a real process, the mouse serves them over its socket. After every round the
// mouse holds what the store says, and no program reported success for something that did not
// happen.
#include <gtest/gtest.h>

#include "PeersFixture.h"

#include <cstdlib>
#include <set>

#include "common/device/DeviceProtocol.h"
#include "common/storage/MonitorSettings.h"

namespace orn::test {
namespace {

class SharedMouse : public Peers {
protected:
    void SetUp() override {
        Peers::SetUp();
        log = home.root() / "emu.log";
        startMouse({"--log", log.string()});
        const Run first = ornctl("apply --all");
        ASSERT_EQ(first.code, 0) << first.err;
    }
    // `sh -c SCRIPT` in the background, its output in files of its own (NAME.out, NAME.err).
    std::unique_ptr<ChildProcess> background(const std::string& name, const std::string& script) {
        const std::string cmd = "exec >'" + (home.root() / (name + ".out")).string() + "' 2>'" +
                                (home.root() / (name + ".err")).string() + "'; " + script;
        return std::make_unique<ChildProcess>(std::vector<std::string>{"/bin/sh", "-c", cmd});
    }
    // `ornctl ARGS` over and over until stopLoops(); each run that exits non-zero (or whose
    // CHECK fails) adds a line to NAME.fail.
    std::unique_ptr<ChildProcess> loop(const std::string& name, const std::string& args, const std::string& check = "true") {
        const std::string stopFile = (home.root() / "stop").string();
        const std::string fail = (home.root() / (name + ".fail")).string();
        return background(name, "while [ ! -e '" + stopFile + "' ]; do '" + bin("ornctl") + "' " + args +
                                    " >/dev/null 2>>'" + fail + ".err' && " + check + " || echo failed >>'" + fail +
                                    "'; echo run >>'" + (home.root() / (name + ".runs")).string() + "'; done");
    }
    void stopLoops() { std::ofstream(home.root() / "stop") << "stop\n"; }
    std::size_t lines(const std::string& file) {
        const std::string s = slurp(home.root() / file);
        return static_cast<std::size_t>(std::count(s.begin(), s.end(), '\n'));
    }
    // Starts `ornctl apply --all` and returns once the mouse's log shows it writing.
    std::unique_ptr<ChildProcess> startApply() {
        const std::size_t from = slurp(log).size();
        auto p = startOrnctl("apply --all");
        EXPECT_TRUE(eventually([&] { return slurp(log).find("SET", from) != std::string::npos; },
                               std::chrono::seconds(30)));
        return p;
    }
    std::vector<std::uint8_t> mouseMemory() {
        const auto file = home.root() / "memory.bin";
        EXPECT_EQ(emu({"dump", file.string()}), 0);
        const std::string s = slurp(file);
        return {s.begin(), s.end()};
    }
    void expectMouseHoldsStore() {
        const Run v = ornctl("verify all");
        EXPECT_EQ(v.code, 0) << v.out << v.err;
    }
    std::filesystem::path log;
};

// A reader beside an apply and beside a verify: every run agrees, and every profile read is the one
// asked for (the read loop compares each file with the one read while nothing else ran).
TEST_F(SharedMouse, ReaderBesideApplyAndVerify) {
    const auto ref = home.root() / "ref.gpf";
    ASSERT_EQ(ornctl("read 3 '" + ref.string() + "'").code, 0);
    const auto file = home.root() / "read.gpf";
    auto reader = loop("reader", "read 3 '" + file.string() + "'", "cmp -s '" + file.string() + "' '" + ref.string() + "'");
    constexpr int kRounds = 8;
    int falseApplies = 0, falseVerifies = 0;
    for (int i = 0; i < kRounds; ++i) {
        const Run a = ornctl("apply --all");
        if (a.code != 0) ++falseApplies, ADD_FAILURE() << a.out << a.err;
        const Run v = ornctl("verify all");
        if (v.code != 0) ++falseVerifies, ADD_FAILURE() << v.out << v.err;
    }
    stopLoops();
    ASSERT_TRUE(reader->waitExit(std::chrono::seconds(120)).has_value());
    EXPECT_GT(lines("reader.runs"), 0u);
    EXPECT_EQ(lines("reader.fail"), 0u) << slurp(home.root() / "reader.fail.err");
    std::cout << "[ figures ] " << kRounds << " applies and verifies beside " << lines("reader.runs")
              << " reads: " << falseApplies << " false applies, " << falseVerifies << " false verifies, "
              << lines("reader.fail") << " wrong reads\n";
    expectMouseHoldsStore();
}

// A switch during an apply, and an import during an apply: neither is undone or loses its mark.
TEST_F(SharedMouse, SwitchAndImportDuringApplyAreKept) {
    // A version of Profile2 that the mouse does not hold yet.
    const auto changed = home.root() / "changed.gpf";
    {
        TDM dm;
        auto p = std::make_unique<TMouseProfileInfo>();
        dm.ReadProfileInfo(*p, 1);
        p->ConfigInfo.CPIState[0].X = p->ConfigInfo.CPIState[0].X == 1600 ? 1700 : 1600;
        std::ofstream(changed, std::ios::binary).write(reinterpret_cast<const char*>(p.get()), sizeof *p);
    }
    for (int round = 0; round < 3; ++round) {
        ASSERT_EQ(ornctl("switch 1").code, 0);
        auto apply = startApply();
        ChildProcess sw({bin("ornctl"), "switch", "3"});
        EXPECT_EQ(sw.waitExit(std::chrono::seconds(60)), 0);
        const Run a = finish(*apply, std::chrono::seconds(60));
        EXPECT_EQ(a.code, 0) << a.out << a.err;
        EXPECT_EQ(profileId(), 2u);
        EXPECT_EQ(mouseMemory().at(devmem::kActiveProfile), 2) << "round " << round;
        expectMouseHoldsStore();
    }
    ASSERT_EQ(ornctl("switch 2").code, 0);
    auto apply = startApply();
    ChildProcess import({"/bin/sh", "-c", "exec '" + bin("ornctl") + "' import '" + changed.string() + "' >/dev/null"});
    EXPECT_EQ(import.waitExit(std::chrono::seconds(60)), 0);
    EXPECT_EQ(finish(*apply, std::chrono::seconds(60)).code, 0);
    {
        auto stored = std::make_unique<TMouseProfileInfo>();
        TDM().ReadProfileInfo(*stored, 1);
        const std::string file = slurp(changed);
        EXPECT_EQ(stored->ConfigInfo.CPIState[0].X,
                  reinterpret_cast<const TMouseProfileInfo*>(file.data())->ConfigInfo.CPIState[0].X)
            << "the import was overwritten";
    }
    // Sent by the next apply, since its mark survived.
    const Run next = ornctl("apply");
    EXPECT_EQ(next.code, 0) << next.err;
    expectMouseHoldsStore();
}

// Past the bound a program is told who holds the mouse, and nothing of its own is stored or sent.
TEST_F(SharedMouse, BusyMouseNamesItsHolderAndNothingIsHalfDone) {
    ASSERT_EQ(ornctl("switch 1").code, 0);
    auto apply = startApply();
    stop(*mouse);  // the apply now waits for its reply, holding the mouse
    ::setenv("ORN_DEVICE_WAIT_MS", "300", 1);
    ChildProcess sw({"/bin/sh", "-c", "exec '" + bin("ornctl") + "' switch 4 2>'" + (home.root() / "sw.err").string() + "'"});
    const auto code = sw.waitExit(std::chrono::seconds(30));
    ::unsetenv("ORN_DEVICE_WAIT_MS");
    resume(*mouse);
    EXPECT_EQ(code, 1);
    const std::string err = slurp(home.root() / "sw.err");
    EXPECT_NE(err.find("ornctl (pid " + std::to_string(apply->pid()) + ")"), std::string::npos) << err;
    EXPECT_EQ(profileId(), 0u);
    EXPECT_EQ(finish(*apply, std::chrono::seconds(60)).code, 0);
    expectMouseHoldsStore();
}

// The level chosen with the mouse's DPI button just before an apply stays in the profile the mouse
// has active, also when the store's current profile is another one.
TEST_F(SharedMouse, MouseCPILevelIsKeptInItsOwnProfile) {
    ASSERT_EQ(ornctl("switch 1").code, 0);
    std::vector<TMouseProfileInfo> before(kProfileSlots);
    {
        TDM dm;
        for (int s = 0; s < kProfileSlots; ++s) dm.ReadProfileInfo(before[s], s);
    }
    ASSERT_EQ(emu({"profile", "3"}), 0);  // chosen on the mouse; no monitor runs to follow it
    const int level = before[3].ConfigInfo.CurrentCPIIndex == 2 ? 3 : 2;
    {
        TuiHIDData hid;
        ASSERT_EQ(WriteDeviceByte(hid, static_cast<Byte>(level), static_cast<Word>(devmem::cpiBlock(3) + 1)), 0u);
    }
    const Run a = ornctl("apply --all");
    EXPECT_EQ(a.code, 0) << a.err;
    TDM dm;
    auto p = std::make_unique<TMouseProfileInfo>();
    for (int s = 0; s < kProfileSlots; ++s) {
        dm.ReadProfileInfo(*p, s);
        EXPECT_EQ(p->ConfigInfo.CurrentCPIIndex, s == 3 ? level : before[s].ConfigInfo.CurrentCPIIndex) << "slot " << s;
    }
    expectMouseHoldsStore();
}

// Two `ornctl auto add` loops at once: every rule of both survives.
TEST_F(SharedMouse, TwoRuleWritersLoseNothing) {
    constexpr int kEach = 20;
    std::vector<std::unique_ptr<ChildProcess>> writers;
    for (const char* who : {"a", "b"}) {
        std::string script;
        for (int i = 0; i < kEach; ++i)
            script += "'" + bin("ornctl") + "' auto add app" + who + std::to_string(i) + " " + std::to_string(i % 5 + 1) +
                      " >/dev/null || echo failed; ";
        writers.push_back(background(std::string("rules-") + who, script));
    }
    for (auto& w : writers) ASSERT_TRUE(w->waitExit(std::chrono::seconds(180)).has_value());
    EXPECT_EQ(lines("rules-a.out") + lines("rules-b.out"), 0u);
    TDM dm;
    const TMonitorSettings s = LoadMonitorSettings(dm.Store(), dm.FOptionsFromConfigFile.ProfileRegFolder);
    std::set<std::string> apps;
    for (const AutoProfileRule& r : s.Rules) apps.insert(r.Application);
    EXPECT_EQ(apps.size(), 2u * kEach);
}

// Programs starting together in fresh homes: whoever comes second uses what the first made.
TEST(FirstStarts, FortyFreshHomesTwoProgramsEach) {
    TempHome base;
    constexpr int kHomes = 40;
    std::string script;
    for (int i = 0; i < kHomes; ++i) {
        const auto h = base.root() / ("h" + std::to_string(i));
        const std::string env = "HOME='" + (h / "home").string() + "' XDG_CONFIG_HOME='" + (h / "config").string() +
                                "' XDG_RUNTIME_DIR='" + base.runtime().string() + "' XDG_DOCUMENTS_DIR='" +
                                (h / "docs").string() + "' ";
        const std::string o = " >/dev/null 2>>'" + (base.root() / "fail").string() + "' || echo failed >>'" +
                              (base.root() / "fail").string() + "'";
        script += "(" + env + "'" + bin("ornctl") + "' show 1" + o + ") & (" + env + "'" + bin("ornctl") + "' show 1" + o +
                  ") & (" + env + "'" + bin("ornctl") + "' auto on" + o + ") & (" + env + "'" + bin("ornctl") +
                  "' auto on" + o + ") & wait; ";
    }
    ChildProcess all({"/bin/sh", "-c", script});
    ASSERT_EQ(all.waitExit(std::chrono::seconds(600)), 0);
    std::ifstream in(base.root() / "fail");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "");
}

}  // namespace
}  // namespace orn::test
