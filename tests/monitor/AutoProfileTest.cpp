// Automatic profiles without a desktop: the rule matcher, the source choice, and the dwell /
// return / manual-override machine driven by a fake clock.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "monitor/core/AutoProfileSwitcher.h"
#include "common/desktop/FocusSourceChoice.h"
#include "monitor/core/ProfileNotice.h"

namespace orn {
namespace {

using namespace std::chrono_literals;
using Ms = std::chrono::milliseconds;

TEST(AutoProfile, RulesMatchClassBeforeInstanceBeforeExecutable) {
    const std::vector<AutoProfileRule> rules{{"steam_app_42", 3}, {"Navigator", 1}, {"firefox-esr", 2}, {"Firefox-esr", 4}};
    struct Case {
        FocusedApplication app;
        std::optional<int> profile;
    };
    const Case cases[] = {
        {{"firefox-esr", "Navigator", "firefox-esr"}, 2},  // class first (the later duplicate is never reached)
        {{"Other", "Navigator", "firefox-esr"}, 1},        // then the instance
        {{"x", "y", "STEAM_APP_42"}, 3},                   // then the executable, ignoring case
        {{"", "", ""}, std::nullopt},                      // no window focused
        {{"steam", "steam", "steam"}, std::nullopt},       // a prefix is no match
    };
    for (const Case& c : cases) EXPECT_EQ(MatchAutoProfileRule(rules, c.app), c.profile) << c.app.windowClass;
}

TEST(AutoProfile, SourceFollowsTheSession) {
    struct Case {
        FocusSourceEnvironment env;
        FocusSourceKind kind;
    };
    const Case cases[] = {
        {{"x11", "XFCE", "", ":0"}, FocusSourceKind::X11},
        {{"", "", "", ":1"}, FocusSourceKind::X11},
        {{"wayland", "KDE", "wayland-0", ":1"}, FocusSourceKind::KWin},
        {{"wayland", "ubuntu:GNOME", "wayland-0", ":0"}, FocusSourceKind::GnomeWayland},
        {{"", "gnome", "wayland-0", ""}, FocusSourceKind::GnomeWayland},  // no session type, a Wayland display
        {{"wayland", "sway", "wayland-1", ":0"}, FocusSourceKind::XWayland},
        {{"wayland", "sway", "wayland-1", ""}, FocusSourceKind::None},
        {{"tty", "", "", ""}, FocusSourceKind::None},
        {{"x11", "KDE", "", ":0"}, FocusSourceKind::X11},  // Plasma on X11 has the window manager's property
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseFocusSource(c.env), c.kind) << c.env.sessionType << "/" << c.env.currentDesktop;
}

// The switcher with a fake one-shot timer; advance() fires it when its time has come.
class Switcher {
public:
    explicit Switcher(int active, std::vector<AutoProfileRule> rules = {{"game", 3}, {"editor", 1}})
        : s_({[this](Ms ms) { due_ = now_ + ms; }, [this] { due_.reset(); }, [this](int p) { writes.push_back(p); }},
             active) {
        s_.SetRules(std::move(rules), true);
    }
    void focus(const char* cls) { s_.FocusChanged({cls, cls, ""}); }
    void advance(Ms ms) {
        now_ += ms;
        if (due_ && *due_ <= now_) {
            due_.reset();
            s_.DwellElapsed();
        }
    }
    TAutoProfileSwitcher& operator*() { return s_; }
    TAutoProfileSwitcher* operator->() { return &s_; }
    std::vector<int> writes;

private:
    Ms now_{0};
    std::optional<Ms> due_;
    TAutoProfileSwitcher s_;
};

TEST(AutoProfile, DwellSwitchAndReturnToTheProfileBefore) {
    Switcher s(0);
    s.focus("game");
    s.advance(499ms);
    EXPECT_TRUE(s.writes.empty());
    s.advance(1ms);
    EXPECT_EQ(s.writes, (std::vector<int>{3}));
    s.focus("editor");  // from rule to rule: the profile before stays the first one
    s.advance(600ms);
    s.focus("terminal");
    s.advance(600ms);
    EXPECT_EQ(s.writes, (std::vector<int>{3, 1, 0}));
    EXPECT_FALSE(s->ProfileBefore());
    s.focus("terminal2");  // no rule and nothing to return to: nothing written
    s.advance(600ms);
    EXPECT_EQ(s.writes.size(), 3u);
}

TEST(AutoProfile, QuickPassesWriteNothing) {
    Switcher s(0);
    s.focus("game");
    s.advance(200ms);
    s.focus("editor");
    s.advance(200ms);
    s.focus("terminal");
    s.advance(2000ms);
    EXPECT_TRUE(s.writes.empty());
    // Alt-Tab through a ruled window and back to the ruled one in use: no write either.
    s.focus("game");
    s.advance(600ms);
    s.focus("editor");
    s.advance(100ms);
    s.focus("game");
    s.advance(600ms);
    EXPECT_EQ(s.writes, (std::vector<int>{3}));
}

TEST(AutoProfile, ManualSwitchWinsUntilTheFocusChanges) {
    Switcher s(0);
    s.focus("game");
    s.advance(600ms);
    s->ProfileChanged(3);  // the echo of its own switch is no manual choice
    EXPECT_EQ(s->ProfileBefore(), 0);
    s->ProfileChanged(4);  // the mouse's profile button
    EXPECT_FALSE(s->ProfileBefore());
    s->SetRules({{"game", 2}}, true);  // new rules do not override the manual choice either
    s.advance(600ms);
    EXPECT_EQ(s.writes, (std::vector<int>{3}));
    s.focus("terminal");  // the manual choice is now the profile in use: nothing to return to
    s.advance(600ms);
    EXPECT_EQ(s.writes, (std::vector<int>{3}));
    s.focus("game");
    s.advance(600ms);
    s.focus("terminal");
    s.advance(600ms);
    EXPECT_EQ(s.writes, (std::vector<int>{3, 2, 4}));

    // A manual switch during the dwell cancels it.
    s.focus("game");
    s.advance(300ms);
    s->ProfileChanged(1);
    s.advance(600ms);
    EXPECT_EQ(s.writes.size(), 3u);
}

TEST(AutoProfile, TurningOffReturnsToTheProfileBefore) {
    Switcher s(2);
    s.focus("game");
    s.advance(600ms);
    s->SetRules({{"game", 3}}, false);
    s.advance(600ms);
    EXPECT_EQ(s.writes, (std::vector<int>{3, 2}));
    s->SetRules({{"game", 3}}, true);  // on again: the focused game's rule applies after the dwell
    s.advance(600ms);
    EXPECT_EQ(s.writes, (std::vector<int>{3, 2, 3}));
}

TEST(ProfileNotice, EnabledLevelsWithTheActiveOneMarked) {
    TMOUSECONFIGINFO c{};
    c.CPILevel = 4;
    c.CurrentCPIIndex = 2;
    const Word levels[][3] = {{400, 400, 1}, {800, 800, 0}, {1600, 1600, 1}, {3200, 1600, 1}, {6400, 6400, 1}};
    for (int i = 0; i < 5; ++i) c.CPIState[i] = {levels[i][0], levels[i][1], levels[i][2], {}};
    const auto texts = ProfileNoticeLevels(c);
    ASSERT_EQ(texts.size(), 3u);  // DPI2 is off; DPI5 lies beyond CPILevel
    EXPECT_EQ(texts[0].value, "400");
    EXPECT_EQ(texts[1].level, 2);
    EXPECT_TRUE(texts[1].active);
    EXPECT_EQ(texts[2].value, "3200 x 1600");
    EXPECT_FALSE(texts[2].active);
}

}  // namespace
}  // namespace orn
