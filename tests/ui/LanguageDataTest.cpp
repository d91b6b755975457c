/*
 * Tests for LanguageData, which reads a line-based translation format: a bracketed id opens a
 * section, each following key=value line adds an entry with backslash escapes on both sides, and
 * lines starting with '#' or ';' are skipped. Each test feeds text or a file path to parse or
 * load, collects warnings into a vector, then queries the result through size, idAt, indexOf,
 * table and translate. Where no usable translation exists, translate returns the source text
 * unchanged. The last two tests check the shipped ui.local file in the source tree and the
 * built-in monitor table.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "common/ui/LanguageData.h"
#include "common/ui/MonitorLanguageTable.h"

namespace orn {
namespace {

// The input mixes CRLF and LF endings, blank lines and both comment styles. Traced through the
// checks below: "\sHIGH=\s快" becomes " HIGH" -> " 快", "a\=b=c\\d" becomes "a=b" -> "c\d", and
// "\#hash" is a key starting with '#' rather than a comment line.
TEST(LanguageData, ParsesSectionsInFileOrderWithEscapes) {
    std::vector<std::string> warnings;
    const auto data = LanguageData::parse(
        "\xEF\xBB\xBF# comment\r\n"
        "[0409]\r\n"
        "Click=Click\n"
        "\n"
        "; another comment\n"
        "[0804]\n"
        "Click=左键单击\n"
        "\\sHIGH=\\s快\n"
        "a\\=b=c\\\\d\n"
        "two\\nlines=x\\ty\n"
        "\\#hash=h\n"
        "empty=\n",
        warnings);
    EXPECT_TRUE(warnings.empty());
    // Sections keep file order, so the index of an id is its position among the headers.
    ASSERT_EQ(data.size(), 2u);
    EXPECT_EQ(data.idAt(0), "0409");
    EXPECT_EQ(data.idAt(1), "0804");
    // An out-of-range index in either direction gives an empty string, not an error.
    EXPECT_EQ(data.idAt(2), "");
    EXPECT_EQ(data.idAt(-1), "");
    EXPECT_EQ(data.indexOf("0804"), 1);
    EXPECT_EQ(data.indexOf("0404"), -1);
    EXPECT_EQ(data.translate("0804", "Click"), "左键单击");
    EXPECT_EQ(data.translate("0804", " HIGH"), " 快");
    EXPECT_EQ(data.translate("0804", "a=b"), "c\\d");
    EXPECT_EQ(data.translate("0804", "two\nlines"), "x\ty");
    EXPECT_EQ(data.translate("0804", "#hash"), "h");
    // Missing entry, missing language and empty translation all give the text back.
    EXPECT_EQ(data.translate("0804", "Right Click"), "Right Click");
    EXPECT_EQ(data.translate("0404", "Click"), "Click");
    // "empty=" is accepted without a warning, yet its stored empty value still gives the key back.
    EXPECT_EQ(data.translate("0804", "empty"), "empty");
}

TEST(LanguageData, MalformedLinesAreSkippedWithAWarning) {
    struct Case {
        const char* line;
        const char* why;
    } cases[] = {
        {"no separator here", "no '='"},
        {"[]", "bad language header"},
        {"[04 09]", "bad language header"},
        {"[0409", "bad language header"},
        {"=translation only", "malformed"},
        {"dangling=slash\\", "malformed"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> warnings;
        const auto data = LanguageData::parse(std::string("[0409]\nA=a\n") + c.line + "\nB=b\n", warnings,
                                              "t.local");
        // Only the header cases start with '[', which is how the expected warning count and the
        // fate of B are chosen.
        const bool headerBroke = c.line[0] == '[';
        // After a broken header the next entry is outside any language: a second warning.
        ASSERT_EQ(warnings.size(), headerBroke ? 2u : 1u) << c.line;
        EXPECT_NE(warnings[0].find("t.local:3: "), std::string::npos) << warnings[0];
        EXPECT_NE(warnings[0].find(c.why), std::string::npos) << warnings[0];
        EXPECT_EQ(data.translate("0409", "A"), "a") << c.line;
        // After a rejected header, B=b is not stored under 0409, so translate falls back to the
        // key.
        EXPECT_EQ(data.translate("0409", "B"), headerBroke ? "B" : "b") << c.line;
    }
    // Text with no header at all gives exactly one warning for its entry.
    std::vector<std::string> warnings;
    LanguageData::parse("A=a\n", warnings);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("outside a language"), std::string::npos);
}

// Keys and values with leading or trailing spaces, '=', a backslash, '#', ';', a newline and a
// leading '[' must come back from serialize and parse unchanged and without warnings, so serialize
// has to escape each of them.
TEST(LanguageData, SerializeRoundTrips) {
    LanguageData data;
    auto& t = data.addLanguage("0804");
    t.lines[" lead"] = "trail ";
    t.lines["a=b\\c"] = "#x\n;y";
    t.lines["[not a header"] = "中文";
    std::vector<std::string> warnings;
    const auto again = LanguageData::parse(data.serialize(), warnings);
    EXPECT_TRUE(warnings.empty());
    ASSERT_NE(again.table("0804"), nullptr);
    EXPECT_EQ(again.table("0804")->lines, t.lines);
}

TEST(LanguageData, LoadOfAMissingFileIsNothing) {
    std::vector<std::string> warnings;
    // A file that cannot be opened yields an empty optional, distinct from an empty LanguageData.
    EXPECT_FALSE(LanguageData::load("/nonexistent/ui.local", warnings).has_value());
}

// The shipped tables: three languages with the same sources, Chinese for what the windows show.
TEST(ShippedLanguageFile, HasCompleteTablesForTheThreeLanguages) {
    std::vector<std::string> warnings;
    // The path comes from the ORN_SOURCE_DIR macro, so the test reads the file in the source tree
    // rather than an installed copy.
    const auto data = LanguageData::load(ORN_SOURCE_DIR "/data/share/ui.local", warnings);
    ASSERT_TRUE(data.has_value());
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    ASSERT_EQ(data->size(), 3u);
    EXPECT_EQ(data->idAt(0), "0409");
    EXPECT_EQ(data->idAt(1), "0804");
    EXPECT_EQ(data->idAt(2), "0404");
    std::set<std::string> sources;
    // 0409 maps every source to itself; its keys form the reference set for the other two tables.
    for (const auto& [s, tr] : data->table("0409")->lines) {
        sources.insert(s);
        EXPECT_EQ(s, tr);
    }
    // The other tables must have exactly the same keys and no empty value, since an empty value
    // would silently fall back to the source text.
    for (const char* id : {"0804", "0404"}) {
        std::set<std::string> other;
        for (const auto& [s, tr] : data->table(id)->lines) {
            other.insert(s);
            EXPECT_FALSE(tr.empty()) << id << " " << s;
        }
        EXPECT_EQ(other, sources) << id;
    }
    // Texts of both programs, chosen across the windows.
    const char* mustExist[] = {
        "Click", "Mute(Microphone)", "Fire key...", "Macro Manager", "Profile Switch", "Disable",
        "Mouse Config", "POLLING RATE", "X-AXIS", "Link XY", "BREATHING SPEED", " HIGH",
        "Restore All", "Please connect your mouse device before apply new settings!",
        "At least one \"Click\" function to be retained.",
        "Are you sure you want to reset all Profiles back to factory settings  ?", "MACRO MANAGER",
        "RECORD DELAYS BETWEEN ACTION", "Do you want to leave macro manager without saving?",
        "Backward(Mouse) ", "Wheel Down(Mouse)", "Fire(times):", "New macro name:",
        "    Please enter a single key, it can be a any key on the keyboard", "Config", "Exit",
        "ORN Quellrider TZ740 Gaming Mouse Monitor", "Hardware & Software Information:"};
    for (const char* text : mustExist) EXPECT_TRUE(sources.count(text)) << text;
    EXPECT_EQ(data->translate("0804", "Copy"), "复制");
    EXPECT_EQ(data->translate("0404", "Copy"), "複製");
    EXPECT_EQ(data->translate("0804", "Advanced"), "高级功能");
}

// The built-in table uses the ids "US" and "CH"; US gives each text back unchanged while CH must
// change every checked text.
TEST(MonitorBuiltInTable, HasUSThenCHWithTheMonitorTexts) {
    const LanguageData& data = monitorBuiltInLanguages();
    ASSERT_EQ(data.size(), 2u);
    EXPECT_EQ(data.idAt(0), "US");
    EXPECT_EQ(data.idAt(1), "CH");
    for (const char* text : {"Config", "About", "Exit", "ORN Quellrider TZ740 Gaming Mouse Driver",
                             "ORN Quellrider TZ740 Gaming Mouse Monitor", "Software Update Website:"}) {
        EXPECT_EQ(data.translate("US", text), text);
        EXPECT_NE(data.translate("CH", text), text) << text;
    }
    EXPECT_EQ(data.translate("CH", "Exit"), "退出");
}

}  // namespace
}  // namespace orn
