/*
 * Checks the INI reader. `IniFile::parse` takes text in memory and `IniFile::load` takes a path;
 * both give an `IniFile` that is queried by section and key through `readString`, `readInteger`,
 * `value` and `sectionValues`. The cases cover lookups that ignore case, trimmed values, skipped
 * comments and loose lines, repeated sections that merge, and a missing file, FIFO or folder that
 * each read as empty. One case also passes parsed text through the config-option readers to check
 * the defaults they fall back to.
 */
#include "common/storage/IniFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>

#include "common/storage/ConfigOptions.h"

namespace orn {
namespace {

TEST(IniFile, BomCrlfCommentsAndCaseInsensitiveNames) {
    // The text opens with the byte order mark and uses CRLF endings, so neither may leak into a
    // name or value. "MyMouse " with its trailing space must read back trimmed.
    const IniFile ini = IniFile::parse(
        "\xEF\xBB\xBF; leading comment\r\n"
        "[Options]\r\n"
        "# another comment\r\n"
        "ProfileRegFolder = MyMouse \r\n"
        "profileFolder=Profiles\r\n"
        "\r\n"
        "[OtherConfig]\r\n"
        "NoLogo=1\r\n");
    EXPECT_EQ(ini.readString("options", "PROFILEREGFOLDER", "x"), "MyMouse");
    EXPECT_EQ(ini.readString("OPTIONS", "profilefolder", "x"), "Profiles");
    EXPECT_EQ(ini.readInteger("otherconfig", "nologo", 0), 1);
    // Asking for the comment's own text as a key must fall through to the default, which shows
    // that comment lines store no key.
    EXPECT_EQ(ini.readString("options", "; leading comment", "none"), "none");
    EXPECT_FALSE(ini.value("options", "# another comment").has_value());
}

TEST(IniFile, SectionValuesKeepFileOrder) {
    // The keys are not in sorted order (0409, 0804, 0404), so the result must keep the file's
    // order rather than sort it.
    const IniFile ini = IniFile::parse("[HelpFiles]\n0409=en.html\n0804=zh.html\n0404=tw.html\n[Other]\na=1\n");
    const auto v = ini.sectionValues("helpfiles");
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(v[0], (std::pair<std::string, std::string>{"0409", "en.html"}));
    EXPECT_EQ(v[1].first, "0804");
    EXPECT_EQ(v[2].first, "0404");
    EXPECT_TRUE(ini.sectionValues("missing").empty());
}

TEST(IniFile, RepeatedSectionsMergeAndALaterKeyReplacesInPlace) {
    // The second header, spelt in lower case, appends to the first section. Its `0409=c` replaces
    // "a" at the first position instead of moving the key to the end.
    const IniFile ini = IniFile::parse("[HelpFiles]\n0409=a\n[options]\nx=1\n[helpfiles]\n0804=b\n0409=c\n");
    const auto v = ini.sectionValues("HelpFiles");
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0], (std::pair<std::string, std::string>{"0409", "c"}));
    EXPECT_EQ(v[1], (std::pair<std::string, std::string>{"0804", "b"}));
    EXPECT_EQ(ini.readInteger("options", "x", 0), 1);
    // Lines outside any section and lines without '=' are ignored.
    const IniFile loose = IniFile::parse("orphan=1\n[s]\nnot a pair\nk = v = w\n");
    // A pair above any header is not stored, not even under an empty section name.
    EXPECT_FALSE(loose.value("", "orphan").has_value());
    // Only the first '=' splits the line, so key "k" gets "v = w" with the spaces around it
    // trimmed.
    EXPECT_EQ(loose.readString("s", "k", ""), "v = w");
}

TEST(IniFile, MissingValuesTakeTheManagersDefaults) {
    // Empty text has no sections, so every field takes its fallback value.
    const TOptionsFromConfigFile o = ReadOptionsFromConfigFile(IniFile::parse(""));
    EXPECT_EQ(o.ProfileRegFolder, "software\\OrnTZ740gmmouse");
    EXPECT_EQ(o.ProfileFolder, "Profile");
    EXPECT_EQ(o.ProfileNamePrefix, "Profile");
    EXPECT_EQ(o.ProfileMacroFolder, "MacroDB");
    // "x" is not a number, so `Nologo` falls back to 0. The help files come back in file order.
    const TOtherConfig c = ReadOtherConfig(IniFile::parse("[HelpFiles]\n0409=a\n0804=b\n[OtherConfig]\nNoLogo=x\n"));
    EXPECT_EQ(c.Nologo, 0);
    ASSERT_EQ(c.HelpFile.size(), 2u);
    EXPECT_EQ(c.HelpFile[0].first, "0409");
    EXPECT_EQ(c.HelpFile[1].first, "0804");
    // A given folder gets the same "software\\" prefix the default has: "Game" becomes
    // "software\\Game".
    const TOptionsFromConfigFile g = ReadOptionsFromConfigFile(IniFile::parse("[options]\nProfileRegFolder=Game\n"));
    EXPECT_EQ(g.ProfileRegFolder, "software\\Game");
}

TEST(IniFile, MissingFileIsEmpty) {
    const IniFile ini = IniFile::load("/nonexistent/orn/config.ini");
    EXPECT_FALSE(ini.hasSection("options"));
}

// A FIFO would hold a plain read for ever; like a folder, it reads as an empty file, told on stderr.
TEST(IniFile, AFifoOrAFolderInPlaceOfTheFileIsToldAndReadsEmpty) {
    // `mkdtemp` replaces the XXXXXX in place, so it needs this writable copy of the path.
    std::string t = (std::filesystem::temp_directory_path() / "orn-ini-XXXXXX").string();
    const std::filesystem::path dir = ::mkdtemp(t.data());
    ASSERT_EQ(::mkfifo((dir / "fifo.ini").c_str(), 0600), 0);
    std::filesystem::create_directory(dir / "folder.ini");
    // Each pair is a file name and the word that the stderr message about it must contain.
    for (const auto& [name, kind] : {std::pair{"fifo.ini", "a FIFO"}, std::pair{"folder.ini", "a folder"}}) {
        ::testing::internal::CaptureStderr();
        const IniFile ini = IniFile::load(dir / name);
        const std::string told = ::testing::internal::GetCapturedStderr();
        EXPECT_FALSE(ini.hasSection("options")) << name;
        EXPECT_NE(told.find(kind), std::string::npos) << told;
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace orn
