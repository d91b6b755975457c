// What a component learns when the library cannot capture this desktop.
#include <cstdlib>

#include "ScriptedHook.h"

using namespace orn;

namespace {

// Fixture whose TearDown undoes what tests change: availability, reporter and library file.
// silence() installs a reporter that only collects texts, so tests can count reports.
class HookState : public ::testing::Test {
protected:
    void TearDown() override {
        ScriptLibrary::get().SetUnavailable(0);
        HookLibrary::SetErrorReporter(nullptr);
        HookLibrary::SetLibraryFile({});
    }
    TestLoop loop;
    std::vector<std::string> reports;
    void silence() {
        HookLibrary::SetErrorReporter([this](const std::string& text, const std::string&) {
            reports.push_back(text);
        });
    }
};

}  // namespace

TEST_F(HookState, WhyTheLibraryIsNotUsable) {
    silence();
    ASSERT_NE(ScriptLibrary::get().handle, nullptr);
    HookLibrary::SetLibraryFile(KEYTAP_SCRIPT_PATH);
    struct Case {
        int desktop;
        THookState expected;
    };
    // Each desktop code given to SetUnavailable must yield its own HookState. DLLLoaded is true
    // only for the X11 case, which loads.
    for (const Case c : {Case{KEYTAP_DESKTOP_X11, THookState::Loaded},
                         Case{KEYTAP_DESKTOP_NO_DISPLAY, THookState::NoDisplay},
                         Case{KEYTAP_DESKTOP_WAYLAND, THookState::WaylandSession}}) {
        ScriptLibrary::get().SetUnavailable(c.desktop);
        TuiHook hook(loop);
        EXPECT_EQ(hook.HookState(), c.expected) << c.desktop;
        EXPECT_EQ(hook.DLLLoaded(), c.expected == THookState::Loaded) << c.desktop;
    }
    HookLibrary::SetLibraryFile(KEYTAP_PARTIAL_PATH);
    // Temporary components are enough here: only the state seen at construction is checked.
    EXPECT_EQ(TuiHook(loop).HookState(), THookState::MissingExport);
    HookLibrary::SetLibraryFile("/nonexistent/libkeytap.so");
    EXPECT_EQ(TuiHook(loop).HookState(), THookState::Missing);
    // Five load attempts run above, and only the missing file adds a report. Unusable desktops and
    // the missing export stay silent.
    EXPECT_EQ(reports.size(), 1u);  // only the missing file is reported
}

TEST_F(HookState, RealLibraryWithoutDisplaySaysSo) {
    silence();
    ::unsetenv("DISPLAY");
    // With DISPLAY unset and no library file set, the default library is found but reports
    // NoDisplay, and nothing is reported through the reporter.
    TuiHook hook(loop);  // the library beside the program
    EXPECT_EQ(hook.HookState(), THookState::NoDisplay);
    EXPECT_TRUE(reports.empty());
}
