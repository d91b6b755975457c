/*
 * Runs the ornctl binary as a separate process against a fresh temporary home for each test, and
 * checks its exit codes, its output and the data it stores. The fixture's `run()` forks, sends
 * stdout and stderr to files outside the home, can switch to another user, and execs ORNCTL_PATH
 * with an environment built only from the home's paths plus `extraEnv`. Tests then read the
 * registry database through RegistryStore and compare exported files byte for byte. The tests
 * expect exit 0 on success, 1 on runtime failure, 2 on usage error and 3 on a refused profile
 * file, each failure with exactly one stderr line.
 */
#include <grp.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <thread>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/records/Records.h"
#include "common/storage/AtomicFile.h"
#include "common/storage/FactoryDefaults.h"
#include "common/storage/RegistryStore.h"
#include "tests/storage/FactoryProfileTables.h"

namespace orn {
namespace {

namespace fs = std::filesystem;

// `code` is the exit status, or -1 when the child did not exit normally, for example when it was
// killed after 30 s.
struct RunResult {
    int code = -1;
    std::string out, err;
};

// Reads a file whole, in binary; a missing file gives an empty string because the stream just
// fails.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A fresh home per test, with the XDG folders pointed into it.
class OrnctlTest : public ::testing::Test {
protected:
    // Created by mkdtemp in SetUp, so it is unique per test; TearDown removes it and everything
    // under it.
    fs::path home;

    fs::path outputs;  // the command's output files, outside the home

    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "orn-ornctl-XXXXXX").string();
        home = ::mkdtemp(tmpl.data());
        outputs = home / ".outputs";
        fs::create_directory(outputs);
        // `outputs` is opened to every user so a command run under another uid can still write its
        // .out and .err there.
        fs::permissions(outputs, fs::perms::all);
    }
    void TearDown() override {
        std::error_code ec;
        // Owner permissions are added back to every entry first, because some tests remove write
        // access and remove_all could not delete inside a read-only folder. The error_code
        // overloads keep teardown from throwing.
        for (const auto& e : fs::recursive_directory_iterator(home, ec))
            fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(home, ec);
    }

    // The registry database the commands create on first use; tests open it directly to check
    // stored values.
    fs::path db() const { return home / ".config" / "orn" / "registry.sqlite3"; }
    std::vector<std::string> extraEnv;  // NAME=VALUE entries added to the command's environment

    // `asUser`: the user id to run as (the test runs as root), for a home that user cannot write.
    RunResult run(std::vector<std::string> args, std::optional<uid_t> asUser = std::nullopt) {
        RunResult r;
        const fs::path out = outputs / ".out", err = outputs / ".err";
        const pid_t pid = ::fork();
        if (pid == 0) {
            // Output goes to files instead of pipes, so the parent reads it after the child exits
            // and a large output cannot block the child.
            if (!std::freopen(out.c_str(), "w", stdout) || !std::freopen(err.c_str(), "w", stderr)) ::_exit(127);
            // Groups and gid are dropped before uid, because they could no longer be changed after
            // setuid. Exit 126 marks a failed drop, apart from 127 for a failed redirect or exec.
            if (asUser && (::setgroups(0, nullptr) != 0 || ::setgid(*asUser) != 0 || ::setuid(*asUser) != 0))
                ::_exit(126);
            // The child's environment is only these five variables plus `extraEnv`, so nothing
            // from the runner's environment, such as DISPLAY, reaches ornctl.
            const std::string h = "HOME=" + home.string(), c = "XDG_CONFIG_HOME=" + (home / ".config").string(),
                              d = "XDG_DOCUMENTS_DIR=" + (home / "Documents").string(),
                              rt = "XDG_RUNTIME_DIR=" + home.string(), lang = "LANG=C.UTF-8";
            std::vector<char*> envp{const_cast<char*>(h.c_str()), const_cast<char*>(c.c_str()),
                                    const_cast<char*>(d.c_str()), const_cast<char*>(rt.c_str()),
                                    const_cast<char*>(lang.c_str())};
            // `extraEnv` entries come last; their `data()` pointers stay valid because the vector
            // is not changed before exec.
            for (std::string& e : extraEnv) envp.push_back(e.data());
            envp.push_back(nullptr);
            std::vector<char*> argv{const_cast<char*>(ORNCTL_PATH)};
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execve(ORNCTL_PATH, argv.data(), envp.data());
            ::_exit(127);
        }
        // A command that hangs (a FIFO read for ever) is a failure, not a hung test.
        int status = 0;
        // Polls every 5 ms for up to 30 s. On timeout the child is killed and reaped, which makes
        // `code` -1.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (::waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > end) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = slurp(out);
        r.err = slurp(err);
        return r;
    }

    // Absolute path of a name inside the home, as a string ready for argv.
    std::string file(const char* name) const { return (home / name).string(); }
};

// Failures print exactly one line on stderr.
void expectOneErrorLine(const RunResult& r) {
    // Exactly one newline, so a message spread over several lines or an extra warning fails the
    // check.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_TRUE(r.err.starts_with("ornctl: ")) << r.err;
}

TEST_F(OrnctlTest, ExportOfAFreshHomeIsTheSecondFactoryProfile) {
    // The stamp in the exported profile must lie between the times read before and after the run,
    // widened by 1e-6 at each end.
    const double before = NowAsDateTime();
    const RunResult r = run({"export", "2", file("p2.gpf")});
    const double after = NowAsDateTime();
    ASSERT_EQ(r.code, 0) << r.err;
    const auto bytes = readWholeFile(file("p2.gpf"));
    // 120928 bytes is the size of a whole profile file; the refusal cases below build their files
    // from the same size.
    ASSERT_EQ(bytes.size(), 120928u);
    TMouseProfileInfo p{};
    // Only the leading sizeof(TMouseProfileInfo) bytes are copied into the struct that the field
    // checks read.
    std::memcpy(&p, bytes.data(), sizeof p);
    test::ExpectFactoryProfile(p, 1, before - 1e-6, after + 1e-6);
    // The first run saved the settings group and the all-settings record, as the programs do.
    RegistryStore s(db());
    EXPECT_TRUE(s.valueExists("software\\OrnTZ740gmmouse", "ProfileSettingGroup.pfd"));
    EXPECT_TRUE(s.valueExists("software\\OrnTZ740gmmouse", "allsettings.pfd"));
    EXPECT_TRUE(fs::is_directory(home / "Documents" / "Profile" / "Profile1_Macros"));
}

TEST_F(OrnctlTest, ImportIntoAnotherSlotReproducesTheBytesAndAForeignOrShortFileChangesNothing) {
    ASSERT_EQ(run({"export", "2", file("p2.gpf")}).code, 0);
    // Profile 4 becomes current, so import writes into slot 4. Both the export of 4 and the raw
    // Profile4.gpf value must then equal the profile 2 file.
    ASSERT_EQ(run({"switch", "4"}).code, 0);
    const RunResult imp = run({"import", file("p2.gpf")});
    ASSERT_EQ(imp.code, 0) << imp.err;
    ASSERT_EQ(run({"export", "4", file("p4.gpf")}).code, 0);
    EXPECT_EQ(readWholeFile(file("p4.gpf")), readWholeFile(file("p2.gpf")));
    ASSERT_EQ(run({"reg", "get", "HKEY_CURRENT_USER\\software\\OrnTZ740gmmouse", "Profile4.gpf", file("reg4")}).code, 0);
    EXPECT_EQ(readWholeFile(file("reg4")), readWholeFile(file("p2.gpf")));

    // Refused files: exit 3, the message, nothing changed.
    std::vector<std::uint8_t> other = readWholeFile(file("p2.gpf"));
    other[0] = 0x04;  // 04 01 00 00: another version
    // Byte 10 is changed in the damaged copies, so if one of them were stored, slot 4 would no
    // longer equal p2.gpf and the loop's check would fail.
    other[10] = 0xEE;
    std::vector<std::uint8_t> cut = readWholeFile(file("p2.gpf"));
    cut[10] = 0xEE;
    cut.resize(cut.size() - 1);  // the right version, one byte short of a profile
    // Only the two header bytes are set, so the version check passes and validation of the body
    // has to catch the zero button count.
    std::vector<std::uint8_t> zeroBody(120928, 0);
    zeroBody[0] = 0x03;  // a valid header over a body of zeros
    zeroBody[1] = 0x01;
    std::vector<std::uint8_t> badRate = readWholeFile(file("p2.gpf"));
    badRate[872 + 74572] = 0;  // ReportRate at 74572 of ConfigInfo, which starts at 872
    badRate[872 + 74573] = 0;
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* message;
    } refused[] = {
        {"other.gpf", other, "Gaming Mouse Profile Version Incorrect!"},
        {"four.gpf", {0x03, 0x01, 0x00, 0x00}, "shorter than a profile"},
        {"cut.gpf", cut, "shorter than a profile"},
        {"notes.txt", {'h', 'e', 'l', 'l', 'o', '\n'}, "This file is not a profile file."},
        {"zero.gpf", zeroBody, "damaged, so it was not loaded: button count is 0, outside 9..15"},
        {"rate.gpf", badRate, "damaged, so it was not loaded: report rate is 0 Hz, not 125, 250, 500 or 1000"},
    };
    // For each file the test records reg list first, then runs import. It expects exit 3, the
    // named message on one line, slot 4 still equal to p2.gpf and an unchanged reg list.
    for (const auto& r : refused) {
        SCOPED_TRACE(r.name);
        std::ofstream(file(r.name), std::ios::binary)
            .write(reinterpret_cast<const char*>(r.bytes.data()), static_cast<std::streamsize>(r.bytes.size()));
        const RunResult listBefore = run({"reg", "list"});
        const RunResult bad = run({"import", file(r.name)});
        EXPECT_EQ(bad.code, 3);
        EXPECT_NE(bad.err.find(r.message), std::string::npos) << bad.err;
        expectOneErrorLine(bad);
        ASSERT_EQ(run({"reg", "get", "software\\OrnTZ740gmmouse", "Profile4.gpf", file("reg4b")}).code, 0);
        EXPECT_EQ(readWholeFile(file("reg4b")), readWholeFile(file("p2.gpf")));
        EXPECT_EQ(run({"reg", "list"}).out, listBefore.out);
    }
}

// A damaged stored profile is shown as the window shows it (the factory profile in its place),
// with a warning naming the field, and its stored bytes stay.
TEST_F(OrnctlTest, ADamagedStoredProfileIsNamedAndLeftAsStored) {
    ASSERT_EQ(run({"export", "2", file("p2.gpf")}).code, 0);
    std::vector<std::uint8_t> zeroBody(120928, 0);
    zeroBody[0] = 0x03;
    zeroBody[1] = 0x01;
    // Writes straight into the store, bypassing ornctl's own checks, so the stored profile is
    // damaged.
    RegistryStore(db()).writeBinary("software\\OrnTZ740gmmouse", "Profile2.gpf", zeroBody);
    const RunResult show = run({"show", "2"});
    ASSERT_EQ(show.code, 0) << show.err;
    EXPECT_NE(show.err.find("Profile2: the stored profile is damaged (button count is 0, outside 9..15)"),
              std::string::npos)
        << show.err;
    EXPECT_NE(show.out.find("Report rate: 500 Hz"), std::string::npos) << show.out;
    EXPECT_NE(show.out.find("Close Window"), std::string::npos) << show.out;  // Profile2's factory buttons
    // show must leave the damaged value in place: the stored bytes are still the zeroed body.
    EXPECT_EQ(RegistryStore(db()).readBinary("software\\OrnTZ740gmmouse", "Profile2.gpf"), zeroBody);
}

TEST_F(OrnctlTest, SwitchRecordsTheCurrentProfileAndProfileId) {
    ASSERT_EQ(run({"switch", "3"}).code, 0);
    const RunResult show = run({"show"});
    ASSERT_EQ(show.code, 0);
    EXPECT_TRUE(show.out.starts_with("Profile3 (current)")) << show.out;
    EXPECT_NE(show.out.find("Fire key... (3 x left button, 1 ms)"), std::string::npos) << show.out;
    EXPECT_NE(show.out.find("Light: RGB 0,0,255"), std::string::npos) << show.out;
    ASSERT_EQ(run({"reg", "get", "software\\OrnTZ740gmmouse", "ProfileID", file("pid")}).code, 0);
    // ProfileID is a 4-byte little-endian DWORD holding the zero-based index, so switching to 3
    // stores 2.
    EXPECT_EQ(readWholeFile(file("pid")), (std::vector<std::uint8_t>{2, 0, 0, 0}));
    const RunResult list = run({"reg", "list"});
    EXPECT_NE(list.out.find("ProfileID  REG_DWORD  4 bytes  = 2"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("allsettings.pfd  REG_BINARY  30954 bytes"), std::string::npos) << list.out;
}

TEST_F(OrnctlTest, RestoreBringsBackTheFactoryProfileAndSavesEveryProfile) {
    ASSERT_EQ(run({"export", "1", file("p1.gpf")}).code, 0);
    ASSERT_EQ(run({"switch", "2"}).code, 0);
    ASSERT_EQ(run({"import", file("p1.gpf")}).code, 0);  // slot 2 now holds profile 1
    const double before = NowAsDateTime();
    const RunResult r = run({"restore", "2"});
    const double after = NowAsDateTime();
    ASSERT_EQ(r.code, 0) << r.err;
    ASSERT_EQ(run({"export", "2", file("p2.gpf")}).code, 0);
    TMouseProfileInfo p{};
    const auto bytes = readWholeFile(file("p2.gpf"));
    std::memcpy(&p, bytes.data(), sizeof p);
    test::ExpectFactoryProfile(p, 1, before - 1e-6, after + 1e-6);
    // restore saves every profile, so all five ProfileN.gpf files exist in Documents/Profile
    // afterwards.
    for (int n = 1; n <= 5; ++n)
        EXPECT_TRUE(fs::exists(home / "Documents" / "Profile" / ("Profile" + std::to_string(n) + ".gpf")));
    // restore also takes "all" in place of a profile number.
    EXPECT_EQ(run({"restore", "all"}).code, 0);
}

// Scripts get one JSON object that starts with the version; the human text stays as it was.
TEST_F(OrnctlTest, JsonOutputOfShowAndMacros) {
    const RunResult show = run({"show", "3", "--json"});
    ASSERT_EQ(show.code, 0) << show.err;
    // The whole JSON object is printed on a single line.
    EXPECT_EQ(std::count(show.out.begin(), show.out.end(), '\n'), 1);
    // ordered_json keeps the keys in their printed order, so the test can check that version comes
    // first.
    const auto p = nlohmann::ordered_json::parse(show.out);
    EXPECT_EQ(p.begin().key(), "version");
    EXPECT_EQ(p["version"], 1);
    EXPECT_EQ(p["profile"], 3);
    EXPECT_EQ(p["current"], false);
    EXPECT_TRUE(std::any_of(p["buttons"].begin(), p["buttons"].end(),
                            [](const auto& b) { return b["text"] == "Fire key... (3 x left button, 1 ms)"; }));
    EXPECT_EQ(p["buttons"][0]["device_code"], 1);
    EXPECT_EQ(p["light"]["b"], 255);
    EXPECT_EQ(p["report_rate"], 500);
    EXPECT_EQ(p["cpi_levels"].size(), 5u);
    // Without --json the same command prints no brace at all.
    EXPECT_EQ(run({"show", "3"}).out.find('{'), std::string::npos);

    const RunResult macros = run({"macros", "list", "--json"});
    ASSERT_EQ(macros.code, 0) << macros.err;
    const auto m = nlohmann::json::parse(macros.out);
    EXPECT_EQ(m["version"], 1);
    EXPECT_EQ(m["sets"][0]["name"], "DefaultMacroSet");
    EXPECT_EQ(m["sets"][0]["current"], true);
    EXPECT_EQ(m["sets"][0]["macros"][1]["name"], "Macro2");
    // An unknown option is a usage error even when --json is also given.
    EXPECT_EQ(run({"show", "--json", "--frobnicate"}).code, 2);
}

TEST_F(OrnctlTest, UsageErrorsExitWithTwo) {
    // Each case is a usage error: no command, an unknown command, profile 6 or 0 out of range, too
    // many or too few arguments, or an unknown option.
    const std::vector<std::vector<std::string>> cases = {
        {}, {"bogus"}, {"show", "6"}, {"show", "1", "2"}, {"export", "1"}, {"switch", "0"},
        {"restore", "x"}, {"reg", "get", "k"}, {"import"}, {"reg"}, {"show", "--frobnicate"}};
    for (const auto& c : cases) {
        const RunResult r = run(c);
        EXPECT_EQ(r.code, 2) << (c.empty() ? "(none)" : c[0]) << ": " << r.err;
        expectOneErrorLine(r);
    }
}

TEST_F(OrnctlTest, HelpOnEveryCommand) {
    const RunResult overview = run({"--help"});
    ASSERT_EQ(overview.code, 0);
    for (const char* name : {"show", "export", "import", "switch", "restore", "reg list", "reg get"}) {
        EXPECT_NE(overview.out.find(std::string("  ") + name), std::string::npos) << name;
        std::vector<std::string> args;
        // Splits a two-word name such as "reg list" into separate argv words before "--help" is
        // added.
        for (const char* p = name; *p;) {
            const char* sp = std::strchr(p, ' ');
            args.emplace_back(p, sp ? sp : p + std::strlen(p));
            p = sp ? sp + 1 : p + std::strlen(p);
        }
        args.push_back("--help");
        const RunResult r = run(args);
        EXPECT_EQ(r.code, 0) << name;
        EXPECT_TRUE(r.out.starts_with(std::string("usage: ornctl ") + name)) << r.out;
    }
    // A head longer than the column still ends in two spaces, where the completion cuts it.
    EXPECT_NE(overview.out.find("\n  apply [--all] [--no-verify] [--json] [--trace]  Save everything"), std::string::npos)
        << overview.out;
    EXPECT_FALSE(fs::exists(db()));  // help alone touches no stored data
}

// Options go before or after the command; a word that only starts commands ("auto") has help.
TEST_F(OrnctlTest, OptionsBeforeTheCommandAndHelpOfACommandGroup) {
    const RunResult after = run({"show", "3", "--json"});
    const RunResult before = run({"--json", "show", "3"});
    ASSERT_EQ(before.code, 0) << before.err;
    EXPECT_EQ(before.out, after.out);
    // --help before the command must print the same text as --help after it.
    EXPECT_EQ(run({"--help", "show"}).out, run({"show", "--help"}).out);
    EXPECT_TRUE(run({"--version"}).out.starts_with("ornctl "));

    // "auto" only starts other commands, yet it has help of its own in either order, and "unknown"
    // must not appear in that help.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"auto", "--help"}, {"--help", "auto"}}) {
        const RunResult help = run(args);
        EXPECT_EQ(help.code, 0) << help.err;
        EXPECT_NE(help.out.find("usage: ornctl auto list"), std::string::npos) << help.out;
        EXPECT_EQ(help.out.find("unknown"), std::string::npos) << help.out;
    }
    // "auto" on its own is a usage error, and its message points to the "auto list" form.
    const RunResult bare = run({"auto"});
    EXPECT_EQ(bare.code, 2);
    EXPECT_NE(bare.err.find("\"auto list\""), std::string::npos) << bare.err;
    expectOneErrorLine(bare);
}

// The completion script completes what "ornctl --help" lists, also after options and for a
// command's choice of words.
TEST_F(OrnctlTest, ShellCompletion) {
    const fs::path script = fs::path(ORN_SOURCE_DIR) / "data/linux/bash-completion/ornctl";
    const auto complete = [&](const std::string& line) {
        const fs::path out = outputs / "completion";
        // Sets COMP_WORDS by hand and COMP_CWORD to the last word, calls _ornctl as bash would,
        // and prints COMPREPLY joined by spaces; a quoted "" gives an empty last word.
        const std::string cmd = "bash -c 'source \"" + script.string() + "\"; COMP_WORDS=(" + line +
                                "); COMP_CWORD=$((${#COMP_WORDS[@]}-1)); _ornctl; echo \"${COMPREPLY[*]}\"' > \"" +
                                out.string() + "\" 2>/dev/null";
        // The binary's folder goes first on PATH, so calls to ornctl from the script reach the
        // built binary.
        const std::string withPath = "PATH=\"" + fs::path(ORNCTL_PATH).parent_path().string() + ":$PATH\" HOME=\"" +
                                     home.string() + "\" " + cmd;
        EXPECT_EQ(std::system(withPath.c_str()), 0) << line;
        std::string text = slurp(out);
        while (!text.empty() && text.back() == '\n') text.pop_back();
        return text;
    };
    EXPECT_EQ(complete("ornctl notices \"\""), "on off");
    EXPECT_EQ(complete("ornctl --json sh"), "show");
    EXPECT_EQ(complete("ornctl show \"\""), "1 2 3 4 5");
    EXPECT_NE(complete("ornctl auto \"\"").find("list"), std::string::npos);
}

TEST_F(OrnctlTest, OtherFailuresExitWithOneAndACorruptStoreIsLeftAlone) {
    const RunResult missing = run({"import", file("nope.gpf")});
    EXPECT_EQ(missing.code, 1);
    expectOneErrorLine(missing);
    const RunResult noValue = run({"reg", "get", "software\\OrnTZ740gmmouse", "NoSuchValue", file("x")});
    EXPECT_EQ(noValue.code, 1);
    expectOneErrorLine(noValue);

    // The database and its -wal and -shm files are removed before the garbage is written, so only
    // the 10000-byte file of x remains for ornctl to open.
    fs::create_directories(db().parent_path());
    fs::remove(db());
    for (const char* suffix : {"-wal", "-shm"}) fs::remove(db().string() + suffix);
    const std::string garbage(10000, 'x');
    std::ofstream(db(), std::ios::binary) << garbage;
    const RunResult r = run({"show"});
    EXPECT_EQ(r.code, 1);
    expectOneErrorLine(r);
    // The one error line must name the database path.
    EXPECT_NE(r.err.find(db().string()), std::string::npos) << r.err;
    // The corrupt file must be left byte for byte, not replaced by a new store.
    EXPECT_EQ(slurp(db()), garbage);
}

// Each reason a profile file cannot be read is named, and a FIFO is not waited on.
TEST_F(OrnctlTest, ImportNamesWhyAFileCannotBeRead) {
    ASSERT_EQ(::mkfifo(file("pipe.gpf").c_str(), 0600), 0);
    fs::create_directory(home / "folder.gpf");
    // A symlink to /dev/zero, a device that would read without end; import must refuse it by its
    // file type instead of reading it.
    fs::create_symlink("/dev/zero", home / "zero.gpf");
    std::ofstream(home / "locked.gpf") << "x";
    fs::permissions(home / "locked.gpf", fs::perms::none);
    const struct {
        const char* name;
        const char* reason;
    } cases[] = {{"pipe.gpf", "is a FIFO (named pipe), not a regular file"},
                 {"folder.gpf", "is a folder, not a regular file"},
                 {"zero.gpf", "is a device, not a regular file"},
                 {"nope.gpf", "No such file or directory"},
                 {"locked.gpf", "Permission denied"}};
    for (const auto& c : cases) {
        if (::geteuid() == 0 && std::string(c.name) == "locked.gpf") continue;  // root reads it all the same
        const RunResult r = run({"import", file(c.name)});
        EXPECT_EQ(r.code, 1) << c.name;
        expectOneErrorLine(r);
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.name), std::string::npos) << r.err;
    }
}

// A FIFO in place of the macro database or the registry database would hold a read for ever: it is
// refused at once, with the file named.
TEST_F(OrnctlTest, AFifoInPlaceOfAStoredFileIsRefusedAtOnce) {
    ASSERT_EQ(run({"macros", "list"}).code, 0);  // makes the folders, the store and the database
    const fs::path macroDb = home / "Documents" / "Profile" / "MacroDB" / "MacroSet.MSDB";
    ASSERT_TRUE(fs::remove(macroDb));
    ASSERT_EQ(::mkfifo(macroDb.c_str(), 0600), 0);
    auto start = std::chrono::steady_clock::now();
    RunResult r = run({"macros", "list"});
    // Taking under a second shows the FIFO was refused before an open that would block waiting for
    // a writer.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_EQ(r.code, 1);
    expectOneErrorLine(r);
    EXPECT_NE(r.err.find("MacroSet.MSDB\" is a FIFO (named pipe), not a regular file"), std::string::npos) << r.err;

    // The registry database and its -wal and -shm files are removed, so the FIFO takes the
    // database's place.
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(db().string() + suffix);
    ASSERT_EQ(::mkfifo(db().c_str(), 0600), 0);
    start = std::chrono::steady_clock::now();
    r = run({"show"});
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_EQ(r.code, 1);
    expectOneErrorLine(r);
    EXPECT_NE(r.err.find("registry.sqlite3\" is a FIFO (named pipe), not a regular file"), std::string::npos) << r.err;
}

// A home the user may only read: the commands that only read still work, from a store opened
// read-only that they leave as it was; a command that writes says why it cannot.
TEST_F(OrnctlTest, AReadOnlyHomeServesTheCommandsThatOnlyRead) {
    ASSERT_EQ(run({"show"}).code, 0);
    ASSERT_EQ(run({"macros", "list"}).code, 0);
    const std::string before = slurp(db());
    std::optional<uid_t> user;
    if (::geteuid() == 0) user = 65534;  // root writes anywhere: the commands run as nobody
    std::vector<fs::path> all{home};
    // Every path under the home except `outputs` and its files is collected, so the command can
    // still write its .out and .err.
    for (const auto& e : fs::recursive_directory_iterator(home))
        if (e.path() != outputs && e.path().parent_path() != outputs) all.push_back(e.path());
    for (const fs::path& p : all) {
        if (user) {
            // Ownership passes to that user, so the files are theirs yet not writable; lchown does
            // not follow symlinks.
            ASSERT_EQ(::lchown(p.c_str(), *user, *user), 0) << p;
        }
        // Write bits are removed for owner, group and others; symlinks are skipped because setting
        // permissions on them would act on their targets.
        if (!fs::is_symlink(p))
            fs::permissions(p, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                            fs::perm_options::remove);
    }
    const std::string exported = (outputs / "p1.gpf").string();
    // Each of these commands only reads; it must succeed with empty stderr under the read-only
    // home.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"show"}, {"show", "3"}, {"reg", "list"}, {"macros", "list"}, {"export", "1", exported}}) {
        const RunResult r = run(args, user);
        EXPECT_EQ(r.code, 0) << args[0] << ": " << r.err;
        EXPECT_EQ(r.err, "") << args[0];
    }
    // The export went to `outputs`, which stays writable, and has the full profile size.
    EXPECT_EQ(fs::file_size(exported), 120928u);
    const RunResult write = run({"switch", "2"}, user);
    EXPECT_EQ(write.code, 1);
    expectOneErrorLine(write);
    // The refusal must mention "readonly", the read-only state of the store.
    EXPECT_NE(write.err.find("readonly"), std::string::npos) << write.err;
    // The database bytes are unchanged both by the read commands and by the failed switch.
    EXPECT_EQ(slurp(db()), before);
}

TEST_F(OrnctlTest, NoticesAndAutomaticProfileRules) {
    EXPECT_EQ(run({"notices"}).out, "On-screen notices: on\n");
    ASSERT_EQ(run({"notices", "off"}).code, 0);
    EXPECT_EQ(run({"notices"}).out, "On-screen notices: off\n");

    // The test's environment has no display: the list says so.
    EXPECT_EQ(run({"auto", "list"}).out,
              "Automatic profiles: on\nNo rules.\nNo focus source: neither an X11 display nor KWin is there.\n");
    ASSERT_EQ(run({"auto", "add", "firefox", "3"}).code, 0);
    ASSERT_EQ(run({"auto", "add", "Steam Game", "5"}).code, 0);
    // A name that differs only in letter case replaces the earlier rule: the list keeps the first
    // spelling with the new Profile2.
    ASSERT_EQ(run({"auto", "add", "FireFox", "2"}).code, 0);
    ASSERT_EQ(run({"auto", "off"}).code, 0);
    EXPECT_EQ(run({"auto", "list"}).out,
              "Automatic profiles: off\n  firefox -> Profile2\n  Steam Game -> Profile5\n"
              "No focus source: neither an X11 display nor KWin is there.\n");
    // Removal also ignores letter case, and removing the same rule a second time fails with 1.
    ASSERT_EQ(run({"auto", "remove", "steam game"}).code, 0);
    const RunResult gone = run({"auto", "remove", "steam game"});
    EXPECT_EQ(gone.code, 1);
    expectOneErrorLine(gone);

    struct Bad {
        std::vector<std::string> args;
    };
    // Usage errors: profile 6, an empty name, a missing profile, an unknown word for notices, and
    // an extra argument to "auto on".
    for (const Bad& b : {Bad{{"auto", "add", "gimp", "6"}}, Bad{{"auto", "add", "", "1"}},
                         Bad{{"auto", "add", "gimp"}}, Bad{{"notices", "maybe"}}, Bad{{"auto", "on", "x"}}}) {
        const RunResult r = run(b.args);
        EXPECT_EQ(r.code, 2) << r.err;
        expectOneErrorLine(r);
    }

    // Values of their own under the profile key, beside the profile records.
    RegistryStore s(db());
    const std::string key = "software\\OrnTZ740gmmouse";
    // "notices off" and "auto off" are both stored as DWORD 0.
    EXPECT_EQ(s.readDword(key, "ShowNotices"), 0u);
    EXPECT_EQ(s.readDword(key, "AutoProfile"), 0u);
    // Rules are stored as text lines of index, TAB, name. Profile 2 is stored as 1, zero-based
    // like ProfileID, and the removed rule is gone.
    const std::string rules = "1\tfirefox\n";
    EXPECT_EQ(s.readBinary(key, "AutoProfileRules"), std::vector<std::uint8_t>(rules.begin(), rules.end()));
}

// GNOME on Wayland cannot tell the focused application: with rules set, the doctor says so as a
// problem; without any, as a plain fact.
TEST_F(OrnctlTest, DoctorTellsWhetherAutomaticProfilesCanWork) {
    const auto line = [&] {
        const std::string out = run({"doctor"}).out;
        const auto at = out.find("automatic profiles: ");
        // Takes the whole line that contains the marker, from just after the previous newline up
        // to and including its own newline; it is empty when the marker is missing.
        return at == std::string::npos ? std::string() : out.substr(out.rfind('\n', at) + 1, out.find('\n', at) - out.rfind('\n', at));
    };
    // A GNOME on Wayland session: with no rules, the limit is reported as [ok].
    extraEnv = {"XDG_SESSION_TYPE=wayland", "XDG_CURRENT_DESKTOP=ubuntu:GNOME", "WAYLAND_DISPLAY=wayland-0"};
    EXPECT_TRUE(line().starts_with("[ok]      automatic profiles: GNOME on Wayland")) << line();
    ASSERT_EQ(run({"auto", "add", "firefox", "2"}).code, 0);
    EXPECT_TRUE(line().starts_with("[problem] automatic profiles: GNOME on Wayland")) << line();
    EXPECT_NE(line().find("(1 rule, on)"), std::string::npos) << line();
    // In an X11 session the focus source is X11, so the same rule is [ok] and shown as on.
    extraEnv = {"XDG_SESSION_TYPE=x11", "DISPLAY=:99"};
    EXPECT_TRUE(line().starts_with("[ok]      automatic profiles: Focus source: X11 (1 rule, on)")) << line();
}

}  // namespace
}  // namespace orn
