// ornctl's device commands as a user runs them, against an emulated mouse on its real socket.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include <nlohmann/json.hpp>

#include "TestSupport.h"
#include "common/storage/RegistryStore.h"

namespace orn {
namespace {

// `code` is the exit status, or −1 when the command did not exit normally.
struct CmdResult {
    int code;
    std::string out, err;
};

// The environment set in SetUp is inherited by every ornctl started through std::system, which
// points its configuration, documents and emulator search at this test's folder.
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
    // Runs ornctl through the shell with both streams redirected to files, which each run
    // overwrites. Rejoining the lines appends "\n" to each one, so the compared texts always end
    // in a newline.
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
    // Reads a byte of the first started emulator's memory through withMouse.
    Byte at(std::size_t address) {
        return servers[0]->withMouse([&](EmuMouse& m) { return m.memory()[address]; });
    }
};

// With no emulator running, `apply` fails with 1 while `devices` still succeeds with 0.
TEST_F(OrnctlDevice, AbsentMouse) {
    const CmdResult r = run("apply");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "Please connect your mouse device before apply new settings!\n");
    const CmdResult d = run("devices");
    EXPECT_EQ(d.code, 0);
    EXPECT_EQ(d.out, "No mouse found. Plug the mouse in.\n");
    EXPECT_EQ(run("devices --verbose").out,
              "No mouse found. Plug the mouse in.\nNo HID interface with the vendor collection FFA0:0001 is present.\n");
    EXPECT_EQ(run("switch 2").out, "Current profile: Profile2 (no mouse connected)\n");
}

// Each check prints one line per finding; the exit status is 0 only when all are fine, which
// a test process without a desktop session never is.
TEST_F(OrnctlDevice, DoctorReportsTheMouseAndTheMissingSession) {
    // Even with the mouse present the status stays 1, because the session check still finds a
    // problem.
    const CmdResult absent = run("doctor");
    EXPECT_EQ(absent.code, 1);
    EXPECT_NE(absent.out.find("[problem] mouse: no mouse found"), std::string::npos) << absent.out;
    EXPECT_NE(absent.out.find("[problem] session: no desktop session"), std::string::npos) << absent.out;
    EXPECT_NE(absent.out.find("\n          fix: "), std::string::npos) << absent.out;
    EXPECT_NE(absent.out.find("[ok]      files: the store "), std::string::npos) << absent.out;
    EXPECT_NE(absent.out.find(" problems found.\n"), std::string::npos) << absent.out;

    EmuServer& mouse = startMouse();
    const CmdResult present = run("doctor");
    EXPECT_EQ(present.code, 1);
    EXPECT_NE(present.out.find("[ok]      mouse: " + mouse.socketPath().string() + " opens for reading and writing"),
              std::string::npos)
        << present.out;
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
    // The trace shows report 2 and command 6, and sums up the trailing zeros of the 16-byte report
    // instead of printing them.
    EXPECT_NE(a.out.find("SET " + mouse.socketPath().string() + ": 02 06 (+14 zero bytes)\n"), std::string::npos);
    // The answer echoes a read command (3) of address 0x0043, written low byte first.
    EXPECT_NE(a.out.find("GET " + mouse.socketPath().string() + ": 02 03 43 00 01 00 FA FA (+8 zero bytes)\n"),
              std::string::npos);
    // Offset 0x90 in each profile's 256-byte stride; value 10 there in all five shows every
    // profile was written.
    for (int p = 0; p < 5; ++p) EXPECT_EQ(at(0x90 + 256 * p), 10) << p;  // every profile written
    EXPECT_NE(a.out.find("Applied to the mouse; active profile: Profile1\nVerified: the mouse holds every block as sent.\n"),
              std::string::npos) << a.out;

    const CmdResult s = run("switch 3");
    ASSERT_EQ(s.code, 0) << s.err;
    EXPECT_EQ(s.out, "Current profile: Profile3\n");
    // Profile3 is stored as index 2 at 0x43, and the profile command carries that same index.
    EXPECT_EQ(at(0x43), 2);
    mouse.withMouse([](EmuMouse& m) {
        EXPECT_EQ(m.activeProfile(), 2);
        EXPECT_EQ(m.profileCommands().back(), (std::array<Byte, 2>{1, 2}));
        return 0;
    });
    // An unknown option ends with status 2.
    EXPECT_EQ(run("apply --bogus").code, 2);
}

// The position of the first logged SET that writes memory at `address`.
long firstWriteTo(const std::vector<std::string>& log, unsigned address) {
    // Command 2 followed by the address, low byte first: 0x0190 gives "02 90 01", matched at
    // column 7, just past "SET 02 ".
    char want[16];
    std::snprintf(want, sizeof want, "02 %02X %02X", address & 0xFF, address >> 8);
    for (std::size_t i = 0; i < log.size(); ++i)
        if (log[i].rfind("SET ", 0) == 0 && log[i].compare(7, 8, want) == 0) return static_cast<long>(i);
    return -1;
}

TEST_F(OrnctlDevice, ApplyNamesTheReportTheMouseRefusesAndSendsTheRest) {
    // The emulator refuses writes to 0x0190.
    startMouse({0x0190});  // the button block of Profile2
    const CmdResult a = run("apply --all");
    EXPECT_EQ(a.code, 1);
    EXPECT_EQ(a.err,
              "1 report failed; the mouse refused (every other report was sent):\n"
              "  buttons of Profile2 (0x0190)\n");
    // The refused block stays unwritten, while the same offset in the other four profiles is.
    EXPECT_EQ(at(0x190), 0);
    for (int p : {0, 2, 3, 4}) EXPECT_EQ(at(0x90 + 256 * p), 10) << p;
    // Everything after the refused report went out: the rest of Profile2 and the later profiles,
    // the active profile, the end of the update and the profile command.
    const auto log = test::readLines(logOf(0));
    const long refused = firstWriteTo(log, 0x0190);
    ASSERT_GE(refused, 0);
    for (unsigned later : {0x01F1u, 0x014Fu, 0x0049u, 0x0490u, 0x04Cu, 0x0043u})
        EXPECT_GT(firstWriteTo(log, later), refused) << std::hex << later;
    // The update ends with command 6 and command 1; only the read-back follows.
    const auto end = std::find_if(log.begin(), log.end(), [](const std::string& l) { return l.starts_with("SET 02 06 01"); });
    ASSERT_NE(end, log.end());
    // The ASSERT makes sure end[1] exists before it is read.
    ASSERT_NE(end + 1, log.end());
    EXPECT_EQ(end[1].substr(0, 15), "SET 02 01 01 00");
    // After the profile command, only read commands and their answers may follow.
    for (auto l = end + 2; l != log.end(); ++l) EXPECT_TRUE(l->starts_with("SET 02 03") || l->starts_with("GET")) << *l;
}

TEST_F(OrnctlDevice, ApplyNamesTheBlockTheMouseHoldsDifferently) {
    EmuServer::Options faulty;
    // Writes to 0x014F are accepted but not stored, so the read-back finds 00 where 05 was sent.
    faulty.ignoreWritesTo = {0x014F};  // the CPI levels of Profile2
    startMouseWith(faulty);
    const CmdResult a = run("apply --all");
    EXPECT_EQ(a.code, 1);
    EXPECT_EQ(a.out.find("Applied to the mouse"), std::string::npos) << a.out;
    EXPECT_EQ(a.err,
              "Applied, but the mouse holds 1 block differently from what was sent (its profile stays marked changed):\n"
              "  CPI levels of Profile2 (0x014F): byte 0 is 00 on the mouse, 05 was sent\n");
    RegistryStore store(dir / "config" / "orn" / "registry.sqlite3");
    // The second mark, for Profile2, stays 1, so the next apply sends that profile again.
    EXPECT_EQ(store.readBinary("software\\OrnTZ740gmmouse", "ProfileChanged.pfd"),
              (std::vector<std::uint8_t>{0, 1, 0, 0, 0}));
    // Without the read-back the same apply says nothing of it.
    const CmdResult unchecked = run("apply --no-verify");
    EXPECT_EQ(unchecked.code, 0) << unchecked.err;
    EXPECT_TRUE(unchecked.out.ends_with("Applied to the mouse; active profile: Profile1\n")) << unchecked.out;
}

TEST_F(OrnctlDevice, ApplyWhoseReadIsRefusedIsNotVerifiedAndNoFailure) {
    EmuServer::Options faulty;
    // The read of 0x00F1 is refused, so verification stops with the reason, yet the apply itself
    // counts as a success.
    faulty.refuseReadsFrom = {0x00F1};  // the light of Profile1
    startMouseWith(faulty);
    const CmdResult a = run("apply");
    EXPECT_EQ(a.code, 0) << a.err;
    EXPECT_TRUE(a.out.ends_with(
              "Applied to the mouse; active profile: Profile1\n"
              "Not verified: the mouse did not answer the read of light of Profile1 (0x00F1): Broken pipe\n"))
        << a.out;
}

TEST_F(OrnctlDevice, SwitchReportsARefusedWrite) {
    // The write of the active profile at 0x0043 is refused.
    EmuServer& mouse = startMouse({0x0043});
    const CmdResult s = run("switch 4");
    EXPECT_EQ(s.code, 1);
    EXPECT_EQ(s.out, "Current profile: Profile4\n");
    EXPECT_EQ(s.err,
              "1 report failed; the mouse refused (every other report was sent):\n"
              "  active profile (0x0043)\n");
    mouse.withMouse([](EmuMouse& m) {
        // Profile4 is index 3; the profile command is sent even though the write before it failed.
        EXPECT_EQ(m.profileCommands().back(), (std::array<Byte, 2>{1, 3}));  // still told
        return 0;
    });
}

TEST_F(OrnctlDevice, VerifyComparesWithoutWritingAndReadGivesAProfileFileImportTakes) {
    EmuServer::Options faulty;
    faulty.ignoreWritesTo = {0x014F};  // the CPI levels of Profile2
    startMouseWith(faulty);
    ASSERT_EQ(run("apply --all").code, 1);
    // The log length before `verify`, so only lines added by the later commands are checked for
    // writes.
    const std::size_t logged = test::readLines(logOf(0)).size();

    const CmdResult all = run("verify");
    EXPECT_EQ(all.code, 1);
    EXPECT_EQ(all.out,
              "The mouse holds 1 block differently from what is stored:\n"
              "  CPI levels of Profile2 (0x014F): byte 0 is 00 on the mouse, 05 is stored\n");
    const CmdResult one = run("verify 1");
    EXPECT_EQ(one.code, 0) << one.out << one.err;
    // Verifying one profile covers that profile's blocks, the macros in use and the active
    // profile.
    EXPECT_EQ(one.out, "The mouse holds what is stored: Profile1, the macros in use and the active profile (5 blocks).\n");
    const CmdResult json = run("verify 2 --json");
    EXPECT_EQ(json.code, 1);
    const auto j = nlohmann::json::parse(json.out);
    EXPECT_EQ(j["version"], 1);
    EXPECT_EQ(j["agree"], false);
    EXPECT_EQ(j["differing"][0]["block"], "CPI levels of Profile2 (0x014F)");
    EXPECT_EQ(j["differing"][0]["stored"], 5);
    EXPECT_EQ(j["differing"][0]["profile"], 2);
    // Nothing was written: the log holds read commands and answers only.
    const auto log = test::readLines(logOf(0));
    for (std::size_t i = logged; i < log.size(); ++i)
        EXPECT_TRUE(log[i].starts_with("SET 02 03") || log[i].starts_with("GET")) << log[i];

    // Profile1 as the mouse holds it, into a file that import takes.
    const std::string file = (dir / "p1.gpf").string();
    const CmdResult r = run("read 1 " + file);
    ASSERT_EQ(r.code, 0) << r.err;
    // The file is 120928 bytes; the profile header is taken from the store because the mouse does
    // not hold it.
    EXPECT_TRUE(r.out.starts_with("Read Profile1 from the mouse into " + file + " (120928 bytes)\n")) << r.out;
    EXPECT_NE(r.out.find("From the stored Profile1 (the mouse does not hold them):\n  the profile header\n"),
              std::string::npos) << r.out;
    EXPECT_EQ(std::filesystem::file_size(file), 120928u);
    EXPECT_EQ(run("import " + file).code, 0);
    // There are five profiles, so 6 is rejected with status 2.
    EXPECT_EQ(run("read 6 " + file).code, 2);
}

TEST_F(OrnctlDevice, JsonOutputOfDevicesAndApply) {
    const auto none = nlohmann::json::parse(run("devices --json").out);
    EXPECT_EQ(none["version"], 1);
    EXPECT_TRUE(none["devices"].empty());
    const CmdResult absent = run("apply --json");
    EXPECT_EQ(absent.code, 1);
    EXPECT_EQ(nlohmann::json::parse(absent.out)["outcome"], "mouse_absent");

    EmuServer& mouse = startMouse();
    const auto d = nlohmann::json::parse(run("devices --json").out);
    ASSERT_EQ(d["devices"].size(), 1u);
    EXPECT_EQ(d["devices"][0]["path"], mouse.socketPath().string());
    EXPECT_EQ(d["devices"][0]["opens"], true);
    EXPECT_EQ(d["devices"][0]["hardware_ids"][0], "HID\\VID_1209&PID_0001&MI_00");
    // The trace goes to the error stream, so the output stays one object.
    const CmdResult a = run("apply --all --json --trace");
    ASSERT_EQ(a.code, 0) << a.err;
    const auto j = nlohmann::json::parse(a.out);
    EXPECT_EQ(j["version"], 1);
    EXPECT_EQ(j["outcome"], "applied");
    EXPECT_EQ(j["verification"], "verified");
    EXPECT_EQ(j["active_profile"], 1);
    EXPECT_TRUE(j["failed_reports"].empty());
    EXPECT_NE(a.err.find("SET "), std::string::npos);
}

// Restored profiles are saved with their marks; the next run's apply writes all five, and the
// marks are gone once they reached the mouse.
TEST_F(OrnctlDevice, RestoreAllThenApplyWritesEveryProfile) {
    startMouse();
    // `restore all` marks all five profiles as changed, so a plain `apply` without --all writes
    // every one.
    ASSERT_EQ(run("restore all").code, 0);
    RegistryStore store(dir / "config" / "orn" / "registry.sqlite3");
    EXPECT_EQ(store.readBinary("software\\OrnTZ740gmmouse", "ProfileChanged.pfd"),
              (std::vector<std::uint8_t>{1, 1, 1, 1, 1}));
    const CmdResult a = run("apply");
    ASSERT_EQ(a.code, 0) << a.err;
    for (int p = 0; p < 5; ++p) EXPECT_EQ(at(0x90 + 256 * p), 10) << p;
    // The marks are cleared once the blocks reached the mouse.
    EXPECT_EQ(store.readBinary("software\\OrnTZ740gmmouse", "ProfileChanged.pfd"),
              (std::vector<std::uint8_t>{0, 0, 0, 0, 0}));
}

// An emulator process, as a user starts it; stopped and ended by the test.
class EmulatorProcess {
public:
    // Forks and executes the emulator with the given arguments. If exec fails, the child leaves
    // through _exit(127), which skips this test program's exit handlers and buffered output in the
    // copy.
    explicit EmulatorProcess(const std::vector<std::string>& args) {
        pid_ = ::fork();
        if (pid_ < 0) throw std::runtime_error("fork failed");
        if (pid_ == 0) {
            std::vector<char*> argv{const_cast<char*>(ORNMOUSE_EMU_PATH)};
            for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(ORNMOUSE_EMU_PATH, argv.data());
            ::_exit(127);
        }
    }
    // SIGCONT comes first because a process stopped with SIGSTOP does not act on SIGTERM until it
    // is continued; waitpid then reaps it.
    ~EmulatorProcess() {
        if (pid_ <= 0) return;  // never kill(-1, ...): that would reach every process
        ::kill(pid_, SIGCONT);
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    pid_t pid() const { return pid_; }
    // Waits for the process to end by itself; its exit code, or -1.
    int exitCode() {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    // −1 only when fork failed; the destructor checks for it.
    pid_t pid_ = -1;
};

TEST_F(OrnctlDevice, StoppedEmulatorDoesNotHoldUpTheListing) {
    EmuServer& mouse = startMouse();
    EmulatorProcess stopped({"run"});
    // The emulator publishes a socket named mouse-<pid>-…sock in the folder ornctl searches.
    const std::string prefix = "mouse-" + std::to_string(stopped.pid()) + "-";
    auto published = [&] {
        for (const auto& e : std::filesystem::directory_iterator(emuFolder))
            if (e.path().filename().string().rfind(prefix, 0) == 0 && e.path().extension() == ".sock") return true;
        return false;
    };
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!published() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(published());
    ::kill(stopped.pid(), SIGSTOP);
    const auto start = std::chrono::steady_clock::now();
    const CmdResult d = run("devices");
    // An answer timeout of seconds would show here.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
    EXPECT_EQ(d.code, 0) << d.err;
    EXPECT_NE(d.out.find(mouse.socketPath().string()), std::string::npos) << d.out;
    EXPECT_EQ(d.out.find("mouse-" + std::to_string(stopped.pid())), std::string::npos) << d.out;
}

TEST_F(OrnctlDevice, EmulatorAsKernelDevice) {
    if (::access("/dev/uhid", F_OK) != 0) {
        // Without the uhid module the emulator says so and fails.
        EmulatorProcess e({"run", "--uhid"});
        // The status 1 is checked before skipping, so a missing uhid module is reported by the
        // emulator and does not hang it.
        EXPECT_EQ(e.exitCode(), 1);
        GTEST_SKIP() << "/dev/uhid does not exist on this machine: no kernel HID device can be made";
    }
    if (::access("/dev/uhid", R_OK | W_OK) != 0) GTEST_SKIP() << "/dev/uhid exists but is not writable by this user";
    EmulatorProcess kernel({"run", "--uhid"});
    // The kernel device appears as a hidraw node that ornctl lists and applies to.
    CmdResult d;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Polls every 50 ms for up to 10 s, because the kernel creates the hidraw node some time after
    // the emulator starts.
    do {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        d = run("devices");
    } while (d.out.find("/dev/hidraw") == std::string::npos && std::chrono::steady_clock::now() < end);
    ASSERT_NE(d.out.find("/dev/hidraw"), std::string::npos) << d.out;
    EXPECT_NE(d.out.find("HID\\VID_1209&PID_0001"), std::string::npos) << d.out;
    const CmdResult a = run("apply --all");
    EXPECT_EQ(a.code, 0) << a.err;
}

}  // namespace
}  // namespace orn
