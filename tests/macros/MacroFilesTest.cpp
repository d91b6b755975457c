/*
 * Checks how macro names become file names confined to one folder, how a macro list is saved to
 * one file per macro, and how a single macro file is loaded back. Each file holds one fixed
 * 896-byte record. The tests read raw bytes at fixed offsets: 768 holds MacroListCount and 884
 * holds Version. Loading reads a missing file as an all-zero record. A short file reads as zeros
 * past its end, and bytes beyond a record's fields are taken as they are.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "macros/MacroFiles.h"
#include "macros/uiMacroClass.h"
#include "tests/macros/MacroTestHelpers.h"

using namespace orn;
using namespace orn::test;

TEST(MacroFileName, StaysInsideItsFolder) {
    // A '/' becomes '_' and dots are kept, so no result can climb out of the folder. A non-Latin
    // name is expected as its UTF-8 bytes. Empty, "." and ".." have no file name (nullopt), so
    // callers must skip them.
    const std::vector<std::pair<std::u16string, std::optional<std::string>>> cases = {
        {u"Macro1", "Macro1.macro"},
        {u"a/b", "a_b.macro"},
        {u"../../etc/passwd", ".._.._etc_passwd.macro"},
        {u"/abs", "_abs.macro"},
        {u"...", "....macro"},
        {u"\u5b8f", "\xe5\xae\x8f.macro"},
        {u"", std::nullopt},
        {u".", std::nullopt},
        {u"..", std::nullopt},
    };
    for (const auto& [name, want] : cases) EXPECT_EQ(macroFileName(name), want);
}

TEST(MacroFiles, SaveAllThenLoadEach) {
    TempDir dir;
    const std::filesystem::path folder = dir.path() / "new" / "macros";
    TMACROKEYINFOLIST list{};
    // The first record is the only one given kValidMacroVersion, so it is the only one the load at
    // the end should find valid.
    list.MacroInfos[0] = macro(u"Keys", {key(0x41, 1), delay(20), key(0x41, 0)});
    list.MacroInfos[0].Version = kValidMacroVersion;
    list.MacroInfos[1] = macro(u"../escape", {});
    list.MacroInfos[2] = macro(u"..", {});
    list.MacroInfos[3] = macro(u"not counted", {});
    // Only slots 0 to 2 count, so "not counted" in slot 3 must produce no file. Slot 2 (".."),
    // which has no file name, is skipped as well, leaving two files.
    list.nMacroInfoCount = 3;

    const auto written = TuiMacroClass::SaveMacroKeyInfoListToMacroFiles(list, folder);
    ASSERT_EQ(written.size(), 2u);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".._escape.macro", "Keys.macro"}));
    // The "../escape" macro must land inside the folder as ".._escape.macro" and not one level up.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "new" / "escape.macro"));

    const auto bytes = fileBytes(folder / "Keys.macro");
    // At 896 bytes the file is exactly one record: 3 actions at offset 768, and the version at 884
    // reads 259.
    ASSERT_EQ(bytes.size(), 896u);
    EXPECT_EQ(le32(bytes, 768), 3u);
    EXPECT_EQ(le32(bytes, 884), 259u);
    const TMACROKEYINFO back = TuiMacroClass::LoadMacroFromFile(folder / "Keys.macro");
    EXPECT_TRUE(TuiMacroClass::IsValidMacroVersion(back));
    // The round trip must restore every byte of the record, padding included.
    EXPECT_EQ(std::memcmp(&back, &list.MacroInfos[0], sizeof back), 0);
    // A macro saved without a version loads, but the loaded record must not pass
    // IsValidMacroVersion.
    EXPECT_FALSE(TuiMacroClass::IsValidMacroVersion(TuiMacroClass::LoadMacroFromFile(folder / ".._escape.macro")));
}

TEST(MacroFiles, MissingOrShortFileReadsAsZeros) {
    TempDir dir;
    const TMACROKEYINFO missing = TuiMacroClass::LoadMacroFromFile(dir.path() / "none.macro");
    EXPECT_EQ(missing.MacroListCount, 0);
    EXPECT_EQ(missing.Version, 0u);

    // Bytes 768 and 769 are the first two of the 4-byte little-endian MacroListCount. The load
    // fills the two missing bytes with zeros, so the count reads 0x00001102.
    std::vector<std::uint8_t> head(770, 0);
    head[768] = 2;
    head[769] = 0x11;  // the file ends inside MacroListCount
    std::vector<std::uint8_t> longer = head;
    // Bytes from 770 on are 0xAB in the longer file, so ErrorCount, which lies inside the record,
    // must be made of those bytes.
    longer.resize(2000, 0xAB);
    writeBytes(dir.path() / "short.macro", head);
    writeBytes(dir.path() / "long.macro", longer);
    EXPECT_EQ(TuiMacroClass::LoadMacroFromFile(dir.path() / "short.macro").MacroListCount, 0x1102);
    const TMACROKEYINFO rec = TuiMacroClass::LoadMacroFromFile(dir.path() / "long.macro");
    EXPECT_EQ(rec.ErrorCount, static_cast<Integer>(0xABABABAB));
}
