#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/wait.h>
#include <unistd.h>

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

struct RunResult {
    int code = -1;
    std::string out, err;
};

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A fresh home per test, with the XDG folders pointed into it.
class OrnctlTest : public ::testing::Test {
protected:
    fs::path home;

    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "orn-ornctl-XXXXXX").string();
        home = ::mkdtemp(tmpl.data());
    }
    void TearDown() override { fs::remove_all(home); }

    fs::path db() const { return home / ".config" / "orn" / "registry.sqlite3"; }

    RunResult run(std::vector<std::string> args) {
        RunResult r;
        const fs::path out = home / ".out", err = home / ".err";
        const pid_t pid = ::fork();
        if (pid == 0) {
            if (!std::freopen(out.c_str(), "w", stdout) || !std::freopen(err.c_str(), "w", stderr)) ::_exit(127);
            const std::string h = "HOME=" + home.string(), c = "XDG_CONFIG_HOME=" + (home / ".config").string(),
                              d = "XDG_DOCUMENTS_DIR=" + (home / "Documents").string(),
                              rt = "XDG_RUNTIME_DIR=" + home.string(), lang = "LANG=C.UTF-8";
            char* envp[] = {const_cast<char*>(h.c_str()), const_cast<char*>(c.c_str()), const_cast<char*>(d.c_str()),
                            const_cast<char*>(rt.c_str()), const_cast<char*>(lang.c_str()), nullptr};
            std::vector<char*> argv{const_cast<char*>(ORNCTL_PATH)};
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execve(ORNCTL_PATH, argv.data(), envp);
            ::_exit(127);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = slurp(out);
        r.err = slurp(err);
        return r;
    }

    std::string file(const char* name) const { return (home / name).string(); }
};

// Failures print exactly one line on stderr.
void expectOneErrorLine(const RunResult& r) {
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_TRUE(r.err.starts_with("ornctl: ")) << r.err;
}

TEST_F(OrnctlTest, ExportOfAFreshHomeIsTheSecondFactoryProfile) {
    const double before = NowAsDateTime();
    const RunResult r = run({"export", "2", file("p2.gpf")});
    const double after = NowAsDateTime();
    ASSERT_EQ(r.code, 0) << r.err;
    const auto bytes = readWholeFile(file("p2.gpf"));
    ASSERT_EQ(bytes.size(), 120928u);
    TMouseProfileInfo p{};
    std::memcpy(&p, bytes.data(), sizeof p);
    test::ExpectFactoryProfile(p, 1, before - 1e-6, after + 1e-6);
    // The first run saved the settings group and the all-settings record, as the programs do.
    RegistryStore s(db());
    EXPECT_TRUE(s.valueExists("software\\OrnTZ740gmmouse", "ProfileSettingGroup.pfd"));
    EXPECT_TRUE(s.valueExists("software\\OrnTZ740gmmouse", "allsettings.pfd"));
    EXPECT_TRUE(fs::is_directory(home / "Documents" / "Profile" / "Profile1_Macros"));
}

TEST_F(OrnctlTest, ImportIntoAnotherSlotReproducesTheBytesAndAForeignVersionChangesNothing) {
    ASSERT_EQ(run({"export", "2", file("p2.gpf")}).code, 0);
    ASSERT_EQ(run({"switch", "4"}).code, 0);
    const RunResult imp = run({"import", file("p2.gpf")});
    ASSERT_EQ(imp.code, 0) << imp.err;
    ASSERT_EQ(run({"export", "4", file("p4.gpf")}).code, 0);
    EXPECT_EQ(readWholeFile(file("p4.gpf")), readWholeFile(file("p2.gpf")));
    ASSERT_EQ(run({"reg", "get", "HKEY_CURRENT_USER\\software\\OrnTZ740gmmouse", "Profile4.gpf", file("reg4")}).code, 0);
    EXPECT_EQ(readWholeFile(file("reg4")), readWholeFile(file("p2.gpf")));

    // 04 01 00 00: another version. Exit 3, the message, nothing changed.
    std::vector<std::uint8_t> other = readWholeFile(file("p2.gpf"));
    other[0] = 0x04;
    other[10] = 0xEE;
    {
        std::ofstream(file("other.gpf"), std::ios::binary)
            .write(reinterpret_cast<const char*>(other.data()), static_cast<std::streamsize>(other.size()));
    }
    const RunResult listBefore = run({"reg", "list"});
    const RunResult bad = run({"import", file("other.gpf")});
    EXPECT_EQ(bad.code, 3);
    EXPECT_NE(bad.err.find("Gaming Mouse Profile Version Incorrect!"), std::string::npos) << bad.err;
    expectOneErrorLine(bad);
    ASSERT_EQ(run({"reg", "get", "software\\OrnTZ740gmmouse", "Profile4.gpf", file("reg4b")}).code, 0);
    EXPECT_EQ(readWholeFile(file("reg4b")), readWholeFile(file("p2.gpf")));
    EXPECT_EQ(run({"reg", "list"}).out, listBefore.out);
}

TEST_F(OrnctlTest, SwitchRecordsTheCurrentProfileAndProfileId) {
    ASSERT_EQ(run({"switch", "3"}).code, 0);
    const RunResult show = run({"show"});
    ASSERT_EQ(show.code, 0);
    EXPECT_TRUE(show.out.starts_with("Profile3 (current)")) << show.out;
    EXPECT_NE(show.out.find("Fire key... (3 x left button, 1 ms)"), std::string::npos) << show.out;
    EXPECT_NE(show.out.find("Light: RGB 0,0,255"), std::string::npos) << show.out;
    ASSERT_EQ(run({"reg", "get", "software\\OrnTZ740gmmouse", "ProfileID", file("pid")}).code, 0);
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
    for (int n = 1; n <= 5; ++n)
        EXPECT_TRUE(fs::exists(home / "Documents" / "Profile" / ("Profile" + std::to_string(n) + ".gpf")));
    EXPECT_EQ(run({"restore", "all"}).code, 0);
}

// Scripts get one JSON object that starts with the version; the human text stays as it was.
TEST_F(OrnctlTest, JsonOutputOfShowAndMacros) {
    const RunResult show = run({"show", "3", "--json"});
    ASSERT_EQ(show.code, 0) << show.err;
    EXPECT_EQ(std::count(show.out.begin(), show.out.end(), '\n'), 1);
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
    EXPECT_EQ(run({"show", "3"}).out.find('{'), std::string::npos);

    const RunResult macros = run({"macros", "list", "--json"});
    ASSERT_EQ(macros.code, 0) << macros.err;
    const auto m = nlohmann::json::parse(macros.out);
    EXPECT_EQ(m["version"], 1);
    EXPECT_EQ(m["sets"][0]["name"], "DefaultMacroSet");
    EXPECT_EQ(m["sets"][0]["current"], true);
    EXPECT_EQ(m["sets"][0]["macros"][1]["name"], "Macro2");
    EXPECT_EQ(run({"show", "--json", "--frobnicate"}).code, 2);
}

TEST_F(OrnctlTest, UsageErrorsExitWithTwo) {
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

TEST_F(OrnctlTest, OtherFailuresExitWithOneAndACorruptStoreIsLeftAlone) {
    const RunResult missing = run({"import", file("nope.gpf")});
    EXPECT_EQ(missing.code, 1);
    expectOneErrorLine(missing);
    const RunResult noValue = run({"reg", "get", "software\\OrnTZ740gmmouse", "NoSuchValue", file("x")});
    EXPECT_EQ(noValue.code, 1);
    expectOneErrorLine(noValue);

    fs::create_directories(db().parent_path());
    fs::remove(db());
    for (const char* suffix : {"-wal", "-shm"}) fs::remove(db().string() + suffix);
    const std::string garbage(10000, 'x');
    std::ofstream(db(), std::ios::binary) << garbage;
    const RunResult r = run({"show"});
    EXPECT_EQ(r.code, 1);
    expectOneErrorLine(r);
    EXPECT_NE(r.err.find(db().string()), std::string::npos) << r.err;
    EXPECT_EQ(slurp(db()), garbage);
}

}  // namespace
}  // namespace orn
