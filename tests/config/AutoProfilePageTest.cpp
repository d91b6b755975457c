// The AUTO page inside the real window: rules and switches reach the store as the monitor's
// settings and the monitor is told; showing the page stores nothing.
#include "CfgFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTreeWidget>

#include "common/storage/MonitorSettings.h"
#include "common/desktop/RunningApplications.h"
#include "config/AutoProfilePage.h"

#include <csignal>

namespace orn::test {
namespace {

TEST_F(CfgWindowTest, AutoPageEditsTheRulesAndTheNoticesSwitch) {
    const std::string key = dm->FOptionsFromConfigFile.ProfileRegFolder;
    SaveMonitorSettings(dm->Store(), key, {true, false, {{"firefox", 1}}});
    TOrnCfgMain& w = open();
    TAutoProfilePage& page = *w.AutoPage;
    received.take();
    w.ShowPage(4);
    QApplication::processEvents();
    EXPECT_TRUE(w.BtnAuto->isChecked());
    EXPECT_FALSE(page.CheckAutoProfile->isChecked());
    EXPECT_TRUE(page.CheckNotices->isChecked());
    ASSERT_EQ(page.ListRules->topLevelItemCount(), 1);
    EXPECT_EQ(page.ListRules->topLevelItem(0)->text(0), "firefox");
    EXPECT_EQ(page.ListRules->topLevelItem(0)->text(1), "Profile2");
    EXPECT_FALSE(page.BtnAddRule->isEnabled());  // nothing typed yet
    EXPECT_TRUE(messagesOf(kMsgProfilesChanged).empty());

    page.BoxApplication->setEditText("OrnGame");
    page.BoxProfile->setCurrentIndex(2);
    ASSERT_TRUE(page.BtnAddRule->isEnabled());
    page.BtnAddRule->click();
    page.CheckAutoProfile->click();
    page.CheckNotices->click();
    ASSERT_TRUE(runQtUntil([&] { return !page.storing(); }));
    TMonitorSettings stored = LoadMonitorSettings(dm->Store(), key);
    EXPECT_EQ(stored.Rules, (std::vector<AutoProfileRule>{{"firefox", 1}, {"OrnGame", 2}}));
    EXPECT_TRUE(stored.AutoProfile);
    EXPECT_FALSE(stored.ShowNotices);
    // Told after each store; changes queued behind a running one are stored together.
    EXPECT_TRUE(runQtUntil([&] { return !messagesOf(kMsgProfilesChanged).empty(); }));

    // Choosing a rule fills the boxes; Add then changes its profile; Remove takes it away.
    page.ListRules->setCurrentItem(page.ListRules->topLevelItem(0));
    EXPECT_EQ(page.BoxApplication->currentText(), "firefox");
    page.BoxProfile->setCurrentIndex(4);
    page.BtnAddRule->click();
    EXPECT_EQ(page.ListRules->topLevelItem(0)->text(1), "Profile5");
    page.ListRules->setCurrentItem(page.ListRules->topLevelItem(1));
    page.BtnRemoveRule->click();
    ASSERT_TRUE(runQtUntil([&] { return !page.storing(); }));
    stored = LoadMonitorSettings(dm->Store(), key);
    EXPECT_EQ(stored.Rules, (std::vector<AutoProfileRule>{{"firefox", 4}}));
    EXPECT_EQ(page.ListRules->topLevelItemCount(), 1);
}

// The page is shown while ornctl adds a rule: the page shows it, and neither a switch nor the
// removal of another rule on the page erases it.
TEST_F(CfgWindowTest, AutoPageKeepsWhatOrnctlStoredWhileItWasShown) {
    const std::string key = dm->FOptionsFromConfigFile.ProfileRegFolder;
    SaveMonitorSettings(dm->Store(), key, {true, true, {{"firefox", 1}, {"krita", 2}}});
    TOrnCfgMain& w = open();
    TAutoProfilePage& page = *w.AutoPage;
    w.ShowPage(4);
    QApplication::processEvents();
    ASSERT_EQ(page.ListRules->topLevelItemCount(), 2);

    ASSERT_EQ(ornctl({"auto", "add", "addedbyornctl", "4"}), 0);
    ASSERT_TRUE(runQtUntil([&] { return page.ListRules->topLevelItemCount() == 3; }));
    EXPECT_EQ(page.ListRules->topLevelItem(2)->text(0), "addedbyornctl");
    EXPECT_EQ(page.ListRules->topLevelItem(2)->text(1), "Profile4");

    ASSERT_EQ(ornctl({"auto", "add", "secondbyornctl", "1"}), 0);  // not yet shown when the user acts
    page.CheckNotices->click();
    ASSERT_TRUE(runQtUntil([&] { return !page.storing(); }));
    EXPECT_EQ(LoadMonitorSettings(dm->Store(), key).Rules,
              (std::vector<AutoProfileRule>{{"firefox", 1}, {"krita", 2}, {"addedbyornctl", 3}, {"secondbyornctl", 0}}));
    EXPECT_FALSE(LoadMonitorSettings(dm->Store(), key).ShowNotices);
    EXPECT_EQ(page.ListRules->topLevelItemCount(), 4);  // the page shows what is stored now

    ASSERT_EQ(ornctl({"notices", "on"}), 0);
    page.ListRules->setCurrentItem(page.ListRules->topLevelItem(1));
    page.BtnRemoveRule->click();
    ASSERT_TRUE(runQtUntil([&] { return !page.storing(); }));
    const TMonitorSettings stored = LoadMonitorSettings(dm->Store(), key);
    EXPECT_EQ(stored.Rules, (std::vector<AutoProfileRule>{{"firefox", 1}, {"addedbyornctl", 3}, {"secondbyornctl", 0}}));
    EXPECT_TRUE(stored.ShowNotices);  // ornctl's, untouched by the removal
    EXPECT_TRUE(runQtUntil([&] { return page.CheckNotices->isChecked(); }));
}

// An application started while the page is shown is offered without leaving the page.
TEST_F(CfgWindowTest, AutoPageOffersApplicationsStartedWhileItIsShown) {
    const std::filesystem::path app = home.root() / "orn-late-app";
    std::filesystem::copy_file("/bin/sleep", app);
    TOrnCfgMain& w = open();
    w.ShowPage(4);
    QApplication::processEvents();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("DISPLAY", ":orn-test", 1);
        ::execl(app.c_str(), "orn-late-app", "30", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    auto listed = [](const std::vector<std::string>& apps) {
        return std::find(apps.begin(), apps.end(), "orn-late-app") != apps.end();
    };
    const bool desktopLists = runQtUntil([&] { return listed(RunningApplications()); }, std::chrono::seconds(5));
    if (desktopLists) {
        EXPECT_TRUE(runQtUntil([&] { return w.AutoPage->BoxApplication->findText("orn-late-app") >= 0; }));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    if (!desktopLists) GTEST_SKIP() << "this desktop lists its windows, not the session's processes";
}

}  // namespace
}  // namespace orn::test
