// The AUTO page inside the real window: rules and switches reach the store as the monitor's
// settings and the monitor is told; showing the page stores nothing.
#include "CfgFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTreeWidget>

#include "common/storage/MonitorSettings.h"
#include "config/AutoProfilePage.h"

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

}  // namespace
}  // namespace orn::test
