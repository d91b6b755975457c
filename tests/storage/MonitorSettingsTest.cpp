/*
 * Checks the monitor settings: two flags and an ordered list of auto-profile rules, each an
 * application name with a slot. Each rule encodes as one "slot<TAB>name\n" line, and decoding
 * drops malformed lines. `SetAutoProfileRule` and `RemoveAutoProfileRule` edit the list, matching
 * names without case. `LoadMonitorSettings` and `SaveMonitorSettings` keep all of it as values
 * under the profile key of the registry store, beside the records already there.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/storage/MonitorSettings.h"
#include "tests/storage/TempHome.h"

namespace orn {
namespace {

using Rules = std::vector<AutoProfileRule>;

TEST(MonitorSettings, RulesEncodeAsTabbedLines) {
    // The slot comes before the tab and the name after it. An empty list encodes as empty text,
    // not as a lone newline.
    EXPECT_EQ(EncodeAutoProfileRules({{"firefox", 2}, {"Steam Game", 0}}), "2\tfirefox\n0\tSteam Game\n");
    EXPECT_EQ(EncodeAutoProfileRules({}), "");
}

TEST(MonitorSettings, DecodingKeepsGoodLinesAndSkipsTheRest) {
    struct Case {
        const char* text;
        Rules rules;
    };
    const Case cases[] = {
        {"2\tfirefox\n0\tSteam Game\n", {{"firefox", 2}, {"Steam Game", 0}}},
        {"4\tlast-without-newline", {{"last-without-newline", 4}}},
        {"5\tsixth\n9\tx\n-1\ty\n", {}},                        // slots beyond 0..4
        {"1 firefox\n1\t\n\n1\t firefox\n", {}},                // no tab, empty and padded names
        {"1\tFirefox\n3\tfirefox\n", {{"Firefox", 1}}},          // a second rule for one application
        {"1\tgimp\r\n2\tvlc\n", {{"vlc", 2}}},                   // a carriage return is no name's part
        {"3\tnaïve-名前\n", {{"naïve-名前", 3}}},
    };
    // On failure, each case prints its input text.
    for (const Case& c : cases) EXPECT_EQ(DecodeAutoProfileRules(c.text), c.rules) << c.text;
}

TEST(MonitorSettings, SettingAndRemovingRulesMatchTheApplicationIgnoringCase) {
    Rules r;
    EXPECT_TRUE(SetAutoProfileRule(r, "Firefox", 1));
    EXPECT_TRUE(SetAutoProfileRule(r, "vlc", 3));
    EXPECT_TRUE(SetAutoProfileRule(r, "FIREFOX", 4));  // changes the first rule, keeps its name and place
    EXPECT_EQ(r, (Rules{{"Firefox", 4}, {"vlc", 3}}));
    // Slot 5 is refused, the same 0..4 range that decoding accepts.
    EXPECT_FALSE(SetAutoProfileRule(r, "gimp", 5));
    // An empty name is refused, and so is a name containing a tab, because the tab separates slot
    // from name in the encoded text.
    EXPECT_FALSE(SetAutoProfileRule(r, "", 0));
    EXPECT_FALSE(SetAutoProfileRule(r, "a\tb", 0));
    // Names are limited to 255 characters: 256 is refused and exactly 255 is accepted.
    EXPECT_FALSE(SetAutoProfileRule(r, std::string(256, 'a'), 0));
    EXPECT_TRUE(SetAutoProfileRule(r, std::string(255, 'a'), 0));
    EXPECT_TRUE(RemoveAutoProfileRule(r, "firefox"));
    // The second removal finds nothing and returns false. The list keeps "vlc" and the
    // 255-character rule.
    EXPECT_FALSE(RemoveAutoProfileRule(r, "firefox"));
    EXPECT_EQ(r.size(), 2u);
}

TEST(MonitorSettings, StoredUnderTheProfileKeyBesideUnchangedRecords) {
    test::TempHome home;
    const std::string key = "software\\OrnTZ740gmmouse";
    std::vector<std::uint8_t> profileBefore;  // the all-settings record
    {
        // Building a `TDM` writes the allsettings.pfd record. It is captured here so that the end
        // of the test can show settings saves leave it untouched.
        TDM dm(home.options());
        EXPECT_EQ(dm.FOptionsFromConfigFile.ProfileRegFolder, key);
        const auto stored = dm.Store().readBinary(key, "allsettings.pfd");
        ASSERT_TRUE(stored);
        profileBefore = *stored;
        const TMonitorSettings fresh = LoadMonitorSettings(dm.Store(), key);
        EXPECT_TRUE(fresh.ShowNotices);
        EXPECT_TRUE(fresh.AutoProfile);
        EXPECT_TRUE(fresh.Rules.empty());
        SaveMonitorSettings(dm.Store(), key, fresh);  // defaults write nothing
        EXPECT_FALSE(dm.Store().valueExists(key, kShowNoticesValueName));
        EXPECT_FALSE(dm.Store().valueExists(key, kAutoProfileRulesValueName));
        // Non-default values do get written: each flag as a DWORD 0, and the rules as their
        // encoded text in a binary value.
        SaveMonitorSettings(dm.Store(), key, {false, false, {{"firefox", 2}}});
    }
    // The `TDM` has been destroyed with its scope. A new store on the same database file sees what
    // was saved.
    RegistryStore store(home.db());
    EXPECT_EQ(store.readDword(key, "ShowNotices"), 0u);
    EXPECT_EQ(store.readDword(key, "AutoProfile"), 0u);
    const std::string text = "2\tfirefox\n";
    EXPECT_EQ(store.readBinary(key, "AutoProfileRules"), std::vector<std::uint8_t>(text.begin(), text.end()));
    EXPECT_EQ(store.readBinary(key, "allsettings.pfd"), profileBefore);
    const TMonitorSettings back = LoadMonitorSettings(store, key);
    EXPECT_FALSE(back.ShowNotices);
    EXPECT_FALSE(back.AutoProfile);
    EXPECT_EQ(back.Rules, (Rules{{"firefox", 2}}));
}

}  // namespace
}  // namespace orn
