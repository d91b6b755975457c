// ornctl's device commands as a user runs them, against an emulated mouse on its real socket.
#include <gtest/gtest.h>

#include <cstdio>
#include <sys/wait.h>

#include "TestSupport.h"

namespace orn {
namespace {

struct CmdResult {
    int code;
    std::string out, err;
};

class OrnctlDevice : public test::EmuFixture {
protected:
    void SetUp() override {
        EmuFixture::SetUp();
        ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        ::setenv("XDG_DOCUMENTS_DIR", (dir / "docs").c_str(), 1);
        ::unsetenv("DISPLAY");
        ::setenv("GSETTINGS_BACKEND", "memory", 1);
        // The emulated mice of these tests live where ornctl looks for them.
        emuFolder = dir / "orn-hidemu";
        std::filesystem::create_directories(emuFolder);
    }
    CmdResult run(const std::string& args) {
        const std::string cmd = std::string(ORNCTL_PATH) + " " + args + " >" + (dir / "out").string() + " 2>" +
                                (dir / "err").string();
        const int status = std::system(cmd.c_str());
        auto slurp = [](const std::filesystem::path& p) {
            std::string s;
            for (const auto& l : test::readLines(p)) s += l + "\n";
            return s;
        };
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(dir / "out"), slurp(dir / "err")};
    }
    Byte at(std::size_t address) {
        return servers[0]->withMouse([&](EmuMouse& m) { return m.memory()[address]; });
    }
};

TEST_F(OrnctlDevice, AbsentMouse) {
    const CmdResult r = run("apply");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "Please connect your mouse device before apply new settings!\n");
    const CmdResult d = run("devices");
    EXPECT_EQ(d.code, 0);
    EXPECT_EQ(d.out, "No HID interface with the vendor collection FFA0:0001 is present.\n");
    EXPECT_EQ(run("switch 2").out, "Current profile: Profile2 (no mouse connected)\n");
}

TEST_F(OrnctlDevice, DevicesApplyAllAndSwitch) {
    EmuServer& mouse = startMouse();
    const CmdResult d = run("devices");
    EXPECT_EQ(d.code, 0) << d.err;
    EXPECT_NE(d.out.find(mouse.socketPath().string() + "\n  collection FFA0:0001\n"), std::string::npos) << d.out;
    EXPECT_NE(d.out.find("HID\\VID_1209&PID_0001&MI_00"), std::string::npos);
    EXPECT_NE(d.out.find("can be opened"), std::string::npos);

    const CmdResult a = run("apply --all --trace");
    ASSERT_EQ(a.code, 0) << a.err;
    EXPECT_NE(a.out.find("SET " + mouse.socketPath().string() + ": 02 06 (+14 zero bytes)\n"), std::string::npos);
    EXPECT_NE(a.out.find("GET " + mouse.socketPath().string() + ": 02 03 43 00 01 00 FA FA (+8 zero bytes)\n"),
              std::string::npos);
    for (int p = 0; p < 5; ++p) EXPECT_EQ(at(0x90 + 256 * p), 10) << p;  // every profile written

    const CmdResult s = run("switch 3");
    ASSERT_EQ(s.code, 0) << s.err;
    EXPECT_EQ(s.out, "Current profile: Profile3\n");
    EXPECT_EQ(at(0x43), 2);
    mouse.withMouse([](EmuMouse& m) {
        EXPECT_EQ(m.activeProfile(), 2);
        EXPECT_EQ(m.profileCommands().back(), (std::array<Byte, 2>{1, 2}));
        return 0;
    });
    EXPECT_EQ(run("apply --bogus").code, 2);
}

// The position of the first logged SET that writes memory at `address`.
long firstWriteTo(const std::vector<std::string>& log, unsigned address) {
    char want[16];
    std::snprintf(want, sizeof want, "02 %02X %02X", address & 0xFF, address >> 8);
    for (std::size_t i = 0; i < log.size(); ++i)
        if (log[i].rfind("SET ", 0) == 0 && log[i].compare(7, 8, want) == 0) return static_cast<long>(i);
    return -1;
}

TEST_F(OrnctlDevice, ApplyNamesTheReportTheMouseRefusesAndSendsTheRest) {
    startMouse({0x0190});  // the button block of Profile2
    const CmdResult a = run("apply --all");
    EXPECT_EQ(a.code, 1);
    EXPECT_EQ(a.err,
              "1 report failed; the mouse refused (every other report was sent):\n"
              "  buttons of Profile2 (0x0190)\n");
    EXPECT_EQ(at(0x190), 0);
    for (int p : {0, 2, 3, 4}) EXPECT_EQ(at(0x90 + 256 * p), 10) << p;
    // Everything after the refused report went out: the rest of Profile2 and the later profiles,
    // the active profile, the end of the update and the profile command.
    const auto log = test::readLines(logOf(0));
    const long refused = firstWriteTo(log, 0x0190);
    ASSERT_GE(refused, 0);
    for (unsigned later : {0x01F1u, 0x014Fu, 0x0049u, 0x0490u, 0x04Cu, 0x0043u})
        EXPECT_GT(firstWriteTo(log, later), refused) << std::hex << later;
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[log.size() - 2].substr(0, 12), "SET 02 06 01");
    EXPECT_EQ(log.back().substr(0, 15), "SET 02 01 01 00");
}

TEST_F(OrnctlDevice, SwitchReportsARefusedWrite) {
    EmuServer& mouse = startMouse({0x0043});
    const CmdResult s = run("switch 4");
    EXPECT_EQ(s.code, 1);
    EXPECT_EQ(s.out, "Current profile: Profile4\n");
    EXPECT_EQ(s.err,
              "1 report failed; the mouse refused (every other report was sent):\n"
              "  active profile (0x0043)\n");
    mouse.withMouse([](EmuMouse& m) {
        EXPECT_EQ(m.profileCommands().back(), (std::array<Byte, 2>{1, 3}));  // still told
        return 0;
    });
}

}  // namespace
}  // namespace orn
