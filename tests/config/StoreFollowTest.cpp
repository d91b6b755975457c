// The window open while ornctl changes the store: ornctl runs as its own process and tells the
// window (and the stand-in monitor) over the message channel; the window follows.
#include "CfgFixture.h"

#include <QMessageBox>
#include <sys/wait.h>

#include "common/storage/Paths.h"
#include "common/storage/ProfileIdValue.h"
#include "config/MainPage.h"
#include "config/StoreFollower.h"

namespace orn {
namespace {

using test::CfgWindowTest;
using test::ornctl;

TMouseProfileInfo stored(int slot) {
    TDM reread;
    TMouseProfileInfo p{};
    reread.ReadProfileInfo(p, slot);
    return p;
}

// A profile file of slot `slot` as stored, with pointer speed and wheel lines changed.
std::string profileFile(const std::filesystem::path& folder, int slot, int speed, int wheel) {
    const std::string file = (folder / ("p" + std::to_string(slot) + ".gpf")).string();
    TMouseProfileInfo p = stored(slot);
    p.ConfigInfo.PointerSpeed = static_cast<decltype(p.ConfigInfo.PointerSpeed)>(speed);
    p.ConfigInfo.VWheelSpeed = static_cast<decltype(p.ConfigInfo.VWheelSpeed)>(wheel);
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(&p), sizeof p);
    return file;
}

bool lastReloadIs(test::Received& received, int profile) {
    std::lock_guard g(received.lock);
    for (auto it = received.messages.rbegin(); it != received.messages.rend(); ++it)
        if (it->message == kMsgProfilesChanged) return it->lParam == profile;
    return false;
}

// The sequence of a user who keeps the window open: ornctl switches, imports and restores; the
// window shows each new state, keeps its own edit, and its apply writes nothing stale.
TEST_F(CfgWindowTest, TheWindowFollowsWhatOrnctlStores) {
    open();
    window->MainPage->TrackPointSpeed->setValue(17);  // an edit of Profile1, not applied
    const std::string file = profileFile(home.root(), 1, 3, 7);

    ASSERT_EQ(ornctl({"switch", "2"}), 0);
    ASSERT_TRUE(test::runQtUntil([&] { return dm->FProfileIndex == 1; }));
    EXPECT_TRUE(window->BtnProfile[1]->isChecked());
    EXPECT_TRUE(lastReloadIs(received, 1));  // the monitor was told as well
    ASSERT_EQ(ornctl({"import", file}), 0);  // into Profile2, not edited here: shown at once
    ASSERT_TRUE(test::runQtUntil([&] { return dm->FCurrentProfileInfo.ConfigInfo.PointerSpeed == 3; }));
    EXPECT_EQ(dm->FCurrentProfileInfo.ConfigInfo.VWheelSpeed, 7);
    EXPECT_EQ(window->MainPage->TrackPointSpeed->value(), 3);
    ASSERT_EQ(ornctl({"switch", "1"}), 0);
    ASSERT_TRUE(test::runQtUntil([&] { return dm->FProfileIndex == 0; }));
    EXPECT_EQ(dm->FCurrentProfileInfo.ConfigInfo.PointerSpeed, 17);  // the edit is kept

    ASSERT_TRUE(applied());
    EXPECT_EQ(stored(0).ConfigInfo.PointerSpeed, 17);
    EXPECT_EQ(stored(1).ConfigInfo.PointerSpeed, 3);  // not written back with the old value
    EXPECT_EQ(stored(1).ConfigInfo.VWheelSpeed, 7);

    ASSERT_EQ(ornctl({"restore", "all"}), 0);
    const TMouseProfileInfo factory = stored(0);
    ASSERT_NE(factory.ConfigInfo.PointerSpeed, 17);
    ASSERT_TRUE(test::runQtUntil(
        [&] { return dm->FCurrentProfileInfo.ConfigInfo.PointerSpeed == factory.ConfigInfo.PointerSpeed; }));
    ASSERT_TRUE(applied());
    EXPECT_EQ(stored(0).ConfigInfo.PointerSpeed, factory.ConfigInfo.PointerSpeed);  // no old value back
    EXPECT_EQ(stored(1).ConfigInfo.PointerSpeed, stored(2).ConfigInfo.PointerSpeed);

    // The current profile agrees everywhere: window, store, "ProfileID", mouse and monitor.
    ASSERT_EQ(ornctl({"switch", "3"}), 0);
    ASSERT_TRUE(test::runQtUntil([&] { return dm->FProfileIndex == 2; }));
    ASSERT_TRUE(applied());
    EXPECT_EQ(TDM().FProfileIndex, 2);
    EXPECT_EQ(dm->Store().readDword(kProfileIdKey, kProfileIdValueName), 2u);
    EXPECT_EQ(memoryByte(0x0043), 2);
    EXPECT_TRUE(lastReloadIs(received, 2));
}

// A profile edited here and stored anew meanwhile: the window asks, and keeps or takes as told.
TEST_F(CfgWindowTest, AProfileEditedHereAndStoredElsewhereIsAskedAbout) {
    open();
    for (const bool take : {false, true}) {
        window->MainPage->TrackPointSpeed->setValue(take ? 15 : 16);
        ASSERT_EQ(ornctl({"import", profileFile(home.root(), 0, 4, 6)}), 0);
        QMessageBox* box = nullptr;
        ASSERT_TRUE(test::runQtUntil([&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible()) box = b;
            return box != nullptr;
        }));
        EXPECT_EQ(dm->FCurrentProfileInfo.ConfigInfo.PointerSpeed, take ? 15 : 16);  // nothing lost before the answer
        box->button(take ? QMessageBox::Yes : QMessageBox::No)->click();
        QApplication::processEvents();
        EXPECT_EQ(dm->FCurrentProfileInfo.ConfigInfo.PointerSpeed, take ? 4 : 16) << take;
        ASSERT_TRUE(applied());
        EXPECT_EQ(stored(0).ConfigInfo.PointerSpeed, take ? 4 : 16) << take;
    }
}

// The save question is open while ornctl restores Profile2 (not edited here) and Profile1 (edited
// here): OK saves only the edit, and asks before writing it over Profile1's newer stored copy.
TEST_F(CfgWindowTest, TheSaveQuestionWritesOnlyEditsAndAsksAboutNewerStoredProfiles) {
    for (const int keepMine : {ui::kDialogCancel, ui::kDialogOK}) {
        SCOPED_TRACE(keepMine);
        window.reset();
        dm = std::make_unique<TDM>();
        TMouseProfileInfo p2{};
        ASSERT_TRUE(dm->ReadProfileInfo(p2, 1));
        p2.ConfigInfo.LEDConfig.R = 1, p2.ConfigInfo.LEDConfig.G = 2, p2.ConfigInfo.LEDConfig.B = 3;
        dm->SaveBackToProfileInfo(p2, 1);
        dm->SaveProfileInfoToRegistry(1);
        open();
        window->MainPage->TrackPointSpeed->setValue(17);  // an edit of Profile1

        QStringList asked;
        QTimer answer;
        answer.setInterval(5);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* d = qobject_cast<ui::TFrmDialog*>(QApplication::activeModalWidget());
            if (!d || !d->isVisible() || d->property("answered").toBool()) return;
            d->setProperty("answered", true);
            asked << d->LabelText->text();
            if (asked.size() == 1) {
                EXPECT_EQ(ornctl({"restore", "2"}), 0);
                EXPECT_EQ(ornctl({"restore", "1"}), 0);
                d->BTNOK->click();
            } else {
                (keepMine == ui::kDialogOK ? d->BTNOK : d->BTNCANCEL)->click();
            }
        });
        answer.start();
        window->BtnCancel->click();
        answer.stop();
        ASSERT_EQ(asked.size(), 2) << asked.join("|").toStdString();
        EXPECT_EQ(asked[0], "The settings was changed, save the current setting anyway?");
        EXPECT_TRUE(asked[1].contains("Profile1")) << asked[1].toStdString();
        EXPECT_FALSE(window->isVisible());

        const TLEDCONFIG light = stored(1).ConfigInfo.LEDConfig;
        EXPECT_EQ(std::vector<int>({light.R, light.G, light.B}), std::vector<int>({0, 255, 0}));  // factory, as ornctl left it
        const int speed = stored(0).ConfigInfo.PointerSpeed;
        if (keepMine == ui::kDialogOK) {
            EXPECT_EQ(speed, 17);
        } else {
            EXPECT_NE(speed, 17);
        }
    }
}

// The decision for one slot, from the stored bytes the window loaded, the bytes stored now and
// the window's copy.
TEST(StoreFollower, DecidesFromTheThreeCopies) {
    using V = std::vector<std::uint8_t>;
    const struct {
        V base, stored, shown;
        FollowAction want;
    } cases[] = {
        {{1}, {1}, {1}, FollowAction::None},    // nothing changed
        {{1}, {1}, {2}, FollowAction::None},    // edited here only
        {{1}, {2}, {1}, FollowAction::Reload},  // stored elsewhere only
        {{1}, {2}, {2}, FollowAction::None},    // both hold the same now
        {{1}, {2}, {3}, FollowAction::Ask},     // edited here and stored elsewhere
    };
    for (const auto& c : cases)
        EXPECT_EQ(followStored(c.base, c.stored, c.shown), c.want) << int(c.base[0]) << int(c.stored[0]) << int(c.shown[0]);
}

}  // namespace
}  // namespace orn
