// Runs the built ornctl over a fresh temporary home.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>

#include "tests/macros/MacroTestHelpers.h"

using namespace orn::test;

namespace {
// Holds one ornctl run: exit status, captured stdout and the text it wrote to stderr.
struct CliRun {
    int code;
    std::string out;
    std::string err;
};

class OrnctlHome : public ::testing::Test {
protected:
    TempDir home;
    // The database is expected here, under the fake Documents folder given to ornctl as
    // XDG_DOCUMENTS_DIR.
    std::filesystem::path db = home.path() / "Documents" / "Profile" / "MacroDB" / "MacroSet.MSDB";

    CliRun ornctl(const std::string& args) {
        const std::filesystem::path errFile = home.path() / "stderr.txt";
        std::filesystem::create_directories(home.path() / "run");
        // owner_all gives the runtime folder mode 0700.
        std::filesystem::permissions(home.path() / "run", std::filesystem::perms::owner_all);
        const std::string h = home.path().string();
        // env -i wipes the inherited environment, so only these variables reach ornctl. args is
        // pasted in unquoted, so callers wrap paths in single quotes themselves. stderr goes to a
        // file because popen captures only stdout.
        const std::string cmd = "env -i PATH=/usr/bin:/bin HOME='" + h + "' XDG_CONFIG_HOME='" + h +
                                "/.config' XDG_RUNTIME_DIR='" + h + "/run' XDG_DOCUMENTS_DIR='" + h +
                                "/Documents' '" ORNCTL_PATH "' " + args + " 2>'" + errFile.string() + "'";
        CliRun r{};
        FILE* p = ::popen(cmd.c_str(), "r");
        if (p == nullptr) return {-1, "", "popen failed"};
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
        const int status = ::pclose(p);
        // A run that ends by a signal, not by exit, is reported as code -1.
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        const auto e = fileBytes(errFile);
        r.err.assign(e.begin(), e.end());
        return r;
    }
};
}  // namespace

TEST_F(OrnctlHome, MacrosListCreatesTheDatabaseOnceAndExportWritesOneRecord) {
    const CliRun first = ornctl("macros list");
    ASSERT_EQ(first.code, 0) << first.err;
    // On the first run ornctl creates the database with one current set holding two empty macros.
    EXPECT_NE(first.out.find("Set \"DefaultMacroSet\" (current): 2 macros"), std::string::npos) << first.out;
    EXPECT_NE(first.out.find("  1  \"Macro1\": 0 actions, no loop"), std::string::npos) << first.out;
    EXPECT_NE(first.out.find("  2  \"Macro2\": 0 actions, no loop"), std::string::npos) << first.out;
    const auto bytes = fileBytes(db);
    // The file has an exact size, a 16-bit 1 at offset 0 and the set's name as UTF-16 from offset
    // 4.
    ASSERT_EQ(bytes.size(), 584644u);
    EXPECT_EQ(le16(bytes, 0), 1);
    EXPECT_EQ(utf16At(bytes, 4, 30), u"DefaultMacroSet");
    const auto stamp = std::filesystem::last_write_time(db);

    // The second run must find the database and leave it alone: same output, same bytes and same
    // modification time.
    const CliRun second = ornctl("macros list");
    ASSERT_EQ(second.code, 0) << second.err;
    EXPECT_EQ(second.out, first.out);
    EXPECT_EQ(fileBytes(db), bytes);
    EXPECT_EQ(std::filesystem::last_write_time(db), stamp);
    int files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(db.parent_path())) ++files;
    // Only the database file may be in its folder, so the runs left no other file beside it.
    EXPECT_EQ(files, 1);

    const std::filesystem::path out = home.path() / "m1.macro";
    // The set is named in lower case here, so set names must match regardless of case.
    const CliRun exported = ornctl("macros export defaultmacroset Macro1 '" + out.string() + "'");
    ASSERT_EQ(exported.code, 0) << exported.err;
    const auto rec = fileBytes(out);
    ASSERT_EQ(rec.size(), 896u);
    // The exported record is the 896 bytes that start at offset 68 of the database, and the
    // macro's name sits at offset 782 inside it.
    EXPECT_EQ(std::vector<std::uint8_t>(rec.begin(), rec.end()),
              std::vector<std::uint8_t>(bytes.begin() + 68, bytes.begin() + 68 + 896));
    EXPECT_EQ(utf16At(rec, 782, 51), u"Macro1");

    // The number that "macros list" prints names the same macro.
    const std::filesystem::path second2 = home.path() / "m2.macro";
    // Macros are numbered from 1, so 2 picks the second macro.
    const CliRun byNumber = ornctl("macros export DefaultMacroSet 2 '" + second2.string() + "'");
    ASSERT_EQ(byNumber.code, 0) << byNumber.err;
    EXPECT_EQ(utf16At(fileBytes(second2), 782, 51), u"Macro2");

    // An unknown name, a number past the two macros, and 0 each exit with 1 and a single stderr
    // line.
    for (const char* absent : {"Macro9", "3", "0"}) {
        const CliRun missing = ornctl(std::string("macros export DefaultMacroSet ") + absent + " '" + out.string() + "'");
        EXPECT_EQ(missing.code, 1) << absent;
        EXPECT_EQ(std::count(missing.err.begin(), missing.err.end(), '\n'), 1) << missing.err;
    }
    // Leaving out the macro and the output path exits with 2.
    EXPECT_EQ(ornctl("macros export DefaultMacroSet").code, 2);
}
