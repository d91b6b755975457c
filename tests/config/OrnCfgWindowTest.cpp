// The configuration window driven headless against the emulated mouse over its real socket. The
// mouse's light, memory and report log are checked against bytes computed by hand.
#include "CfgFixture.h"

#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "common/storage/ConfigOptions.h"
#include "common/storage/Paths.h"
#include "common/storage/ProgramVersion.h"
#include "common/ui/ControlAccessible.h"
#include "common/ui/InfoPageActions.h"
#include "common/ui/SkinStyle.h"
#include "common/ui/TuiLanguage.h"
#include "common/ui/TuiMenuEx.h"
#include "macros/uiMacroSetClass.h"
#include "common/storage/ProfileIdValue.h"
#include "config/DpiPage.h"
#include "config/InfoPage.h"
#include "config/LightPage.h"
#include "config/MainPage.h"
#include "config/ProfileFileDialogs.h"

namespace orn {
namespace {

using test::CfgWindowTest;
using test::DialogAnswer;

TEST_F(CfgWindowTest, StartUpSendsTheCurrentProfilesLight) {
    dm->FCurrentProfileInfo.ConfigInfo.LEDConfig = {0x12, 0x34, 0x56, 2, 3, 0};
    dm->SaveBackToCurrentProfileInfo();
    open();
    deviceSettled();
    // Inverted colour, brightness, breathing speed.
    EXPECT_EQ(light(), (std::array<std::uint8_t, 5>{0xED, 0xCB, 0xA9, 2, 3}));
    EXPECT_FALSE(window->state().unsavedChanges);
    EXPECT_EQ(window->size(), QSize(801, 638));
    EXPECT_EQ(window->windowTitle(), "Mouse Config");
    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(window->BtnMainConfig->isChecked());
    EXPECT_FALSE(window->BtnCPI->isChecked() || window->BtnColor->isChecked() || window->BtnUpdate->isChecked());
    // The macro database got its default set.
    EXPECT_TRUE(window->FMacroSetClass->MacroSetExist(u"DefaultMacroSet"));
    EXPECT_EQ(window->FMacroSetClass->CurrentMacroKeyInfoList().size(), 2u);
}

// Showing the window starts the monitor from the program's folder when none runs, without
// waiting for it; a running one is only brought forward.
TEST_F(CfgWindowTest, ShowingStartsTheMonitorOnlyWhenNoneRuns) {
    const auto started = home.root() / "monitor-started";
    monitorProgram = home.root() / "fake-monitor";
    {
        std::ofstream script(monitorProgram);
        script << "#!/bin/sh\npwd > " << started.string() << "\n";
    }
    std::filesystem::permissions(monitorProgram, std::filesystem::perms::owner_all);
    open();  // the stand-in monitor answers
    window.reset();
    EXPECT_FALSE(std::filesystem::exists(started));
    monitor.reset();
    open();
    ASSERT_TRUE(test::runQtUntil([&] { return std::filesystem::exists(started) && std::filesystem::file_size(started) > 0; }));
    std::ifstream in(started);
    std::string folder;
    std::getline(in, folder);
    EXPECT_EQ(std::filesystem::path(folder), programFolder());
}

TEST_F(CfgWindowTest, ProfileButtonSwitchesTellsTheMouseTheRegistryAndTheMonitor) {
    dm->Store().openKey(kProfileIdKey, true);
    open();
    received.take();
    window->BtnProfile[2]->click();
    deviceSettled();
    EXPECT_EQ(dm->FProfileIndex, 2);
    EXPECT_TRUE(window->BtnProfile[2]->isChecked());
    EXPECT_FALSE(window->BtnProfile[0]->isChecked());
    EXPECT_EQ(memoryByte(0x0043), 2);
    const auto commands = mouse->withMouse([](EmuMouse& m) { return m.profileCommands(); });
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands.back(), (std::array<std::uint8_t, 2>{1, 2}));
    EXPECT_EQ(dm->Store().readDword(kProfileIdKey, kProfileIdValueName), 2u);
    const auto sent = messagesOf(kMsgProfilesChanged);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].wParam, 1);
    EXPECT_EQ(sent[0].lParam, 2);
}

TEST_F(CfgWindowTest, PaletteClickSendsTheLightAtOnceAndStoresTheColour) {
    open();
    window->LightPage->RadioLevel[2]->setChecked(true);
    window->LightPage->RadioSpeed[1]->setChecked(true);  // " LOW" = 6
    window->LightPage->Palette[3]->click();              // #FEFF6B01
    deviceSettled();
    EXPECT_EQ(light(), (std::array<std::uint8_t, 5>{0x00, 0x94, 0xFE, 2, 6}));
    const TLEDCONFIG& l = dm->FCurrentProfileInfo.ConfigInfo.LEDConfig;
    EXPECT_EQ(l.R, 0xFF);
    EXPECT_EQ(l.G, 0x6B);
    EXPECT_EQ(l.B, 0x01);
    EXPECT_EQ(l.BREATH_SPEED, 6);
    EXPECT_EQ(window->LightPage->ComboColorSelect->color(), QColor(0xFF, 0x6B, 0x01));
    EXPECT_TRUE(window->state().unsavedChanges);
}

TEST_F(CfgWindowTest, ApplyWritesTheChangedProfileOnlyAndEveryStep) {
    open();
    ASSERT_TRUE(applied());  // everything marked at first start goes out once
    const std::size_t mark = logLines().size();
    // The fourth level of Profile1 to 3200 on X (not linked).
    auto& row = window->DpiPage->Rows[3];
    row.CheckCPI->setChecked(false);
    row.TrackX->setValue(3200 / 50);
    EXPECT_EQ(dm->FCurrentProfileInfo.ConfigInfo.CPIState[3].X, 3200);
    EXPECT_EQ(row.TxtXNum->text(), "3200");
    ASSERT_TRUE(applied());
    const auto writes = writesSince(mark);
    EXPECT_TRUE(touchesProfile(writes, 0));
    for (int p = 1; p < 5; ++p) EXPECT_FALSE(touchesProfile(writes, p)) << p;
    // CPI block of profile 1 at 0x004F: count, current level, then 8 bytes per level. Level 4
    // starts at 2 + 8 * 3 = 26: enabled 1, X / 50 = 64 as a little-endian word.
    EXPECT_EQ(memoryByte(0x004F + 26), 1);
    EXPECT_EQ(memoryByte(0x004F + 27), 0x40);
    EXPECT_EQ(memoryByte(0x004F + 28), 0x00);
    // Time, active profile, command 6 (0 then 1) and command 1 on every apply.
    bool time = false, active = false;
    for (const auto& w : writes) {
        time |= w.address == 0x0010 && w.bytes.size() == 8;
        active |= w.address == 0x0043 && w.bytes == std::vector<int>{0};
    }
    EXPECT_TRUE(time);
    EXPECT_TRUE(active);
    const auto updates = mouse->withMouse([](EmuMouse& m) { return m.updateStates(); });
    ASSERT_GE(updates.size(), 4u);
    EXPECT_EQ(std::vector<int>(updates.end() - 2, updates.end()), (std::vector<int>{0, 1}));
    EXPECT_FALSE(window->state().unsavedChanges);
    EXPECT_FALSE(messagesOf(kMsgProfilesChanged).empty());
}

// Right after an apply on Profile1, a custom colour on Profile1, a switch to Profile2 and another
// apply do not rewrite Profile1; a palette colour in the same sequence does.
TEST_F(CfgWindowTest, CustomColourLeavesTheProfileUnmarkedPaletteColourMarksIt) {
    open();
    for (bool palette : {false, true}) {
        SCOPED_TRACE(palette ? "palette" : "custom colour");
        window->BtnProfile[0]->click();
        ASSERT_TRUE(applied());
        const std::size_t mark = logLines().size();
        if (palette) {
            window->LightPage->Palette[12]->click();
        } else {
            window->LightPage->ComboColorSelect->setColor(QColor(0x10, 0x20, 0x30));
            deviceSettled();
            EXPECT_EQ(light()[0], 0xEF);  // sent to the mouse at once all the same
        }
        window->BtnProfile[1]->click();
        ASSERT_TRUE(applied());
        const auto writes = writesSince(mark);
        EXPECT_EQ(touchesProfile(writes, 0), palette);
        EXPECT_TRUE(touchesProfile(writes, 1));
    }
}

TEST_F(CfgWindowTest, RestoreAllEndsOnProfile5) {
    open();
    window->BtnProfile[1]->click();
    DialogAnswer yes(ui::kDialogOK);
    window->BtnRestoreAll->click();
    settle();
    EXPECT_EQ(yes.shown, 1);
    EXPECT_TRUE(yes.texts.contains("Reset All Profiles"));
    EXPECT_EQ(dm->FProfileIndex, 4);
    EXPECT_TRUE(window->BtnProfile[4]->isChecked());
    EXPECT_EQ(memoryByte(0x0043), 4);
    ASSERT_FALSE(messagesOf(kMsgProfilesChanged).empty());
    EXPECT_EQ(messagesOf(kMsgProfilesChanged).back().lParam, 4);
}

TEST_F(CfgWindowTest, RestoreAnsweredWithCancelChangesNothing) {
    open();
    window->DpiPage->Rows[0].CheckCPI->setChecked(false);
    window->DpiPage->Rows[0].TrackX->setValue(100);
    window->state().unsavedChanges = false;
    DialogAnswer no(ui::kDialogCancel);
    window->BtnRestor->click();
    settle();
    EXPECT_EQ(no.shown, 1);
    EXPECT_EQ(dm->FCurrentProfileInfo.ConfigInfo.CPIState[0].X, 5000);
    EXPECT_FALSE(window->state().unsavedChanges);
    DialogAnswer yes(ui::kDialogOK);
    window->BtnRestor->click();
    settle();
    EXPECT_NE(dm->FCurrentProfileInfo.ConfigInfo.CPIState[0].X, 5000);
    EXPECT_TRUE(window->state().unsavedChanges);
}

TEST_F(CfgWindowTest, CancelWithoutChangesClosesWithoutAQuestion) {
    open();
    const std::size_t mark = logLines().size();
    window->BtnCancel->click();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(logLines().size(), mark);
}

TEST_F(CfgWindowTest, CancelAfterAChangeAsksAndSavesOnlyOnOk) {
    for (int answer : {ui::kDialogCancel, ui::kDialogOK}) {
        SCOPED_TRACE(answer);
        window.reset();
        dm = std::make_unique<TDM>();
        open();
        window->MainPage->RadioRate[3]->setChecked(true);  // 1000Hz
        EXPECT_EQ(dm->FCurrentProfileInfo.ConfigInfo.ReportRate, 1000);
        const std::size_t mark = logLines().size();
        DialogAnswer a(answer);
        window->BtnCancel->click();
        EXPECT_EQ(a.shown, 1);
        EXPECT_TRUE(a.texts.contains("The settings was changed, save the current setting anyway?"));
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(logLines().size(), mark);  // nothing to the mouse either way
        TDM reread;
        EXPECT_EQ(reread.FCurrentProfileInfo.ConfigInfo.ReportRate == 1000, answer == ui::kDialogOK);
    }
}

TEST_F(CfgWindowTest, OkWithTheMouseAbsentWarnsSavesAndStaysOpen) {
    open();
    window->MainPage->TrackPointSpeed->setValue(17);
    mouse.reset();
    DialogAnswer a(ui::kDialogOK);
    window->BtnOK->click();
    settle();
    EXPECT_EQ(a.shown, 1);
    EXPECT_TRUE(a.texts.contains("Please connect your mouse device before apply new settings!"));
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->ProgressBarTime->isVisible());
    TDM reread;
    EXPECT_EQ(reread.FCurrentProfileInfo.ConfigInfo.PointerSpeed, 17);
    // The pointer settings and the double-click time reach the desktop even without the mouse.
    ASSERT_GE(desktop->calls.size(), 2u);
    EXPECT_EQ(desktop->calls[desktop->calls.size() - 2], "wheel 3");
    EXPECT_EQ(desktop->calls.back(), "double-click 550");
}

// The bar follows the apply's steps up to their end and goes with the work; OK closes the window
// as soon as the mouse is done, not after a show of progress.
TEST_F(CfgWindowTest, TheBarFollowsTheApplyAndOkClosesWhenTheWorkIsDone) {
    open();
    std::vector<int> values;
    QObject::connect(window->ProgressBarTime, &QProgressBar::valueChanged, [&](int v) { values.push_back(v); });
    ASSERT_TRUE(applied());
    EXPECT_FALSE(window->ProgressBarTime->isVisible());  // gone with "Applied and verified."
    ASSERT_GE(values.size(), 3u);
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end() - 1)) << ::testing::PrintToString(values);
    EXPECT_EQ(values[values.size() - 2], 100);  // every step, the read-back included
    EXPECT_EQ(values.back(), 0);                // then hidden and reset

    window->MainPage->TrackPointSpeed->setValue(12);
    const auto start = std::chrono::steady_clock::now();
    window->BtnOK->click();
    settle();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    EXPECT_FALSE(window->isVisible());  // closed with the end of the work
    RecordProperty("ok_to_close_ms", static_cast<int>(ms.count()));
    std::printf("OK to closed window: %d ms\n", static_cast<int>(ms.count()));
    TDM reread;
    EXPECT_EQ(reread.FCurrentProfileInfo.ConfigInfo.PointerSpeed, 12);
}

// The mouse refuses the time stamp: every later report still goes out, the user is told how many
// failed, and OK keeps the window open.
TEST_F(CfgWindowTest, AWriteThatFailsIsReportedAndOkDoesNotClose) {
    mouse.reset();
    startMouse({0x0010});
    open();
    const std::size_t mark = logLines().size();
    DialogAnswer a(ui::kDialogOK);
    window->BtnOK->click();
    settle();
    EXPECT_EQ(a.shown, 1);
    EXPECT_TRUE(a.texts.contains("Not every setting reached the mouse.")) << a.texts.join("|").toStdString();
    EXPECT_TRUE(a.texts.contains("Failed reports: 1")) << a.texts.join("|").toStdString();
    EXPECT_TRUE(window->isVisible());
    bool active = false;
    for (const auto& w : writesSince(mark)) active |= w.address == 0x0043;
    EXPECT_TRUE(active);
    EXPECT_EQ(memoryByte(0x0010), 0);  // the refused block left the memory as it was
}

// Apply from the keyboard: the focus is back on Apply when it ends, and the result is said there
// (as a notification, which a screen reader speaks).
TEST_F(CfgWindowTest, ApplyKeepsTheFocusAndSaysItsResult) {
    open();
    ASSERT_TRUE(test::runQtUntil([&] { return window->isActiveWindow(); }));
    window->BtnApply->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(window->BtnApply->hasFocus());
    ASSERT_TRUE(applied());
    EXPECT_TRUE(window->BtnApply->hasFocus()) << QApplication::focusWidget()->objectName().toStdString();
    // The whole result line: the verification, then what the desktop took.
    EXPECT_TRUE(ui::ShownAnnouncement(window.get()).startsWith("Applied and verified.")) << ui::ShownAnnouncement(window.get()).toStdString();
}

// The read-back: a verified apply says so under the progress bar; a block the mouse holds
// differently is a warning, OK keeps the window open and the profile goes again next time.
TEST_F(CfgWindowTest, TheReadBackIsShownAndABlockHeldDifferentlyIsAWarning) {
    open();
    ASSERT_TRUE(applied());
    auto* line = window->findChild<QLabel*>("LabelApplyState");
    ASSERT_NE(line, nullptr);
    // What the desktop took shares the line.
    EXPECT_EQ(line->text(), "Applied and verified. The desktop took acceleration off, pointer speed 10, wheel lines 3, "
                            "double-click time 550 ms.");
    EXPECT_FALSE(line->isHidden());

    mouse.reset();
    startMouse({}, {0x004F});  // the CPI levels of Profile1, the current profile
    DialogAnswer a(ui::kDialogOK);
    window->BtnOK->click();
    settle();
    EXPECT_EQ(a.shown, 1);
    EXPECT_TRUE(a.texts.contains("The mouse holds different settings than were applied.")) << a.texts.join("|").toStdString();
    EXPECT_TRUE(a.texts.contains("Blocks that differ: 1")) << a.texts.join("|").toStdString();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(line->toolTip().toStdString(), "CPI levels of Profile1 (0x004F): byte 0 is 00 on the mouse, 05 was sent");
    EXPECT_TRUE(dm->IsProfileChanged(0));
}

TEST_F(CfgWindowTest, DoubleClickSliderAppliesToTheDesktopAtOnce) {
    open();
    window->MainPage->TrackMouseDBClick->setValue(900);
    EXPECT_EQ(dm->FCurrentProfileInfo.ConfigInfo.DoubleClickSpeed, 200);
    EXPECT_EQ(QApplication::doubleClickInterval(), 200);
    window->MainPage->TrackMouseDBClick->setValue(200);
    EXPECT_EQ(dm->FCurrentProfileInfo.ConfigInfo.DoubleClickSpeed, 900);
    // The pointer settings record follows the sliders.
    window->MainPage->TrackAccele->setValue(2);
    window->MainPage->TrackScrollSpeed->setValue(7);
    EXPECT_EQ(window->state().pointer.Acceleration, 2);
    EXPECT_EQ(window->state().pointer.WheelLines, 7);
}

TEST_F(CfgWindowTest, LinkedSlidersMoveTogetherAndTheLastLevelSpringsBack) {
    open();
    auto& rows = window->DpiPage->Rows;
    rows[1].CheckCPI->setChecked(true);
    rows[1].TrackX->setValue(3200 / 50);
    EXPECT_EQ(rows[1].TrackY->value(), 3200 / 50);
    EXPECT_EQ(rows[1].TxtYNum->text(), "3200");
    EXPECT_EQ(dm->FCurrentProfileInfo.ConfigInfo.CPIState[1].Y, 3200);
    for (int level = 0; level < 5; ++level) {
        rows[level].BtnCPI->setChecked(true);
        window->DpiPage->BtnCPIMouseUp(level);
    }
    EXPECT_FALSE(rows[4].BtnCPI->isChecked());
    EXPECT_TRUE(rows[4].TrackX->isEnabled());
    EXPECT_FALSE(rows[0].TrackX->isEnabled());
    EXPECT_EQ(ui::styleName(rows[4].BtnCPI), "MYDPIBTNCURRENTA");
    EXPECT_EQ(ui::styleName(rows[0].BtnCPI), "MYDPIBTN");
}

TEST_F(CfgWindowTest, LanguageChangeTellsTheMonitorAndSwitchesTheTexts) {
    open();
    received.take();
    const int zh = window->PopBoxLanguage->findText(ui::TuiLanguage::GetLanguageLongNameByShortID("0804"));
    ASSERT_GE(zh, 0);
    window->PopBoxLanguage->setCurrentIndex(zh);
    const auto sent = messagesOf(kMsgLanguageChanged);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].wParam, window->PopBoxLanguage->itemData(zh).toInt());
    EXPECT_TRUE(window->state().unsavedChanges);
    EXPECT_EQ(window->BtnApply->text(), QString::fromUtf8("应用"));
    EXPECT_EQ(window->BtnApply->accessibleName(), QString::fromUtf8("应用"));
    EXPECT_EQ(dm->FAllProfileSettingInfo.CurrentLanguage, sent[0].wParam);
    // Keys typed into the box change nothing.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(window->PopBoxLanguage, &down);
    EXPECT_EQ(window->PopBoxLanguage->currentIndex(), zh);
}

// Filling the box at start-up is no choice of the user's: the stored language stays, nothing is
// sent and nothing is marked.
TEST_F(CfgWindowTest, StartUpKeepsTheStoredLanguage) {
    dm->FAllProfileSettingInfo.CurrentLanguage = 1;
    open();
    EXPECT_EQ(window->PopBoxLanguage->currentData().toInt(), 1);
    EXPECT_EQ(dm->FAllProfileSettingInfo.CurrentLanguage, 1);
    EXPECT_TRUE(messagesOf(kMsgLanguageChanged).empty());
    EXPECT_EQ(window->BtnApply->text(), QString::fromUtf8("应用"));
    EXPECT_FALSE(window->state().unsavedChanges);
}

TEST_F(CfgWindowTest, LoadingAFileOfAnotherVersionWarnsAndChangesNothing) {
    open();
    const auto file = home.root() / "other.gpf";
    {
        std::ofstream out(file, std::ios::binary);
        const char bytes[8] = {0x04, 0x01, 0, 0, 1, 2, 3, 4};
        out.write(bytes, sizeof bytes);
    }
    setProfileFileChooser([&](QWidget*, bool, const QString&) { return QString::fromStdString(file.string()); });
    const auto before = dm->FCurrentProfileInfo.ConfigInfo.CPIState[0];
    DialogAnswer a(ui::kDialogOK);
    window->BtnLoad->click();
    setProfileFileChooser({});
    EXPECT_TRUE(a.texts.contains("Gaming Mouse Profile Version Incorrect!"));
    EXPECT_EQ(dm->FCurrentProfileInfo.ConfigInfo.CPIState[0].X, before.X);
}

TEST_F(CfgWindowTest, SaveAsIntoAFolderThatFailsTheWriteProbeIsRefusedWithTheMessage) {
    open();
    // The write probe creates "tmp2323" in the chosen folder; one that is already there makes the
    // probe fail as a folder without write permission does (also for a user that ignores
    // permissions).
    const auto folder = home.root() / "locked";
    std::filesystem::create_directories(folder / "tmp2323");
    QString seen;
    setProfileFileChooser([&](QWidget*, bool save, const QString&) {
        EXPECT_TRUE(save);
        return QString::fromStdString((folder / "mine.gpf").string());
    });
    setProfileFileMessage([&](QWidget*, const QString& text) { seen = text; });
    window->BtnSave->click();
    setProfileFileChooser({});
    setProfileFileMessage({});
    EXPECT_EQ(seen, "No permission to save file!please change directory!");
    EXPECT_FALSE(std::filesystem::exists(folder / "mine.gpf"));
}

TEST_F(CfgWindowTest, AManualEntryNamingAMissingFileOpensNothingAndSaysSo) {
    dm->FOtherConfig.HelpFile = {{"0409", "manual/missing.html"}};
    open();
    QStringList shown;
    window->InfoPage->ShowMessage = [&](const QString&, const QString& text) { shown << text; };
    std::vector<QUrl> opened;
    ui::setUrlOpener([&](const QUrl& u) {
        opened.push_back(u);
        return true;
    });
    window->InfoPage->BSBTNOPENMANUAL->click();
    ui::setUrlOpener({});
    EXPECT_TRUE(opened.empty());
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].contains("The user manual was not found:"));
    EXPECT_TRUE(shown[0].contains("missing.html"));
}

TEST_F(CfgWindowTest, AManualNoProgramCanOpenIsNamedByItsPath) {
    const auto folder = installationFile("config.ini").parent_path();
    std::filesystem::create_directories(folder / "manual");
    std::ofstream(folder / "manual" / "opener-test.html") << "<html></html>";
    dm->FOtherConfig.HelpFile = {{"0409", "manual/opener-test.html"}};
    open();
    QStringList shown;
    window->InfoPage->ShowMessage = [&](const QString&, const QString& text) { shown << text; };
    ui::setUrlOpener([](const QUrl&) { return false; });  // as QDesktopServices without xdg-open
    window->InfoPage->BSBTNOPENMANUAL->click();
    ui::setUrlOpener({});
    std::filesystem::remove(folder / "manual" / "opener-test.html");
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].contains("No program to open the user manual is installed."));
    EXPECT_TRUE(shown[0].contains(QString::fromStdString((folder / "manual" / "opener-test.html").string())));
}

// xdg-open is there but finds no program (no browser): it exits with 3, and the page says where
// the manual is, as when no opener is installed at all.
TEST_F(CfgWindowTest, AManualTheDesktopsOpenerCannotShowIsNamedByItsPath) {
    const auto folder = installationFile("config.ini").parent_path();
    std::filesystem::create_directories(folder / "manual");
    std::ofstream(folder / "manual" / "no-browser.html") << "<html></html>";
    dm->FOtherConfig.HelpFile = {{"0409", "manual/no-browser.html"}};
    const auto bin = home.root() / "fake-bin";
    std::filesystem::create_directories(bin);
    std::ofstream(bin / "xdg-open") << "#!/bin/sh\necho 'xdg-open: no method available for opening' >&2\nexit 3\n";
    std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
    ::setenv("PATH", (bin.string() + ":" + path).c_str(), 1);
    open();
    QStringList shown;
    window->InfoPage->ShowMessage = [&](const QString&, const QString& text) { shown << text; };
    window->InfoPage->BSBTNOPENMANUAL->click();
    const bool told = test::runQtUntil([&] { return !shown.isEmpty(); });
    ::setenv("PATH", path.c_str(), 1);
    std::filesystem::remove(folder / "manual" / "no-browser.html");
    ASSERT_TRUE(told);
    EXPECT_TRUE(shown[0].contains("No program to open the user manual is installed."));
    EXPECT_TRUE(shown[0].contains(QString::fromStdString((folder / "manual" / "no-browser.html").string())));
}

// One version: the INFO page shows the one every program's --version prints.
TEST_F(CfgWindowTest, InfoPageShowsTheProjectsVersionAndTheWholeSupportAddress) {
    open();
    window->ShowPage(3);
    EXPECT_EQ(window->InfoPage->TextVersion->text(), QStringLiteral("Version Number ") + QString::fromUtf8(ProgramVersion()));
    const QLabel* address = window->InfoPage->LabelSupportAddress;
    EXPECT_LE(QFontMetrics(address->font()).horizontalAdvance(address->text()), address->width());
}

TEST_F(CfgWindowTest, EveryControlHasAnAccessibleNameAndTakesFocus) {
    open();
    for (int page = 0; page < 4; ++page) {
        window->ShowPage(page);
        for (QWidget* w : window->findChildren<QWidget*>()) {
            if (!w->isVisibleTo(window.get()) || w->focusPolicy() == Qt::NoFocus) continue;
            if (qobject_cast<QLabel*>(w)) continue;
            EXPECT_FALSE(w->accessibleName().isEmpty()) << w->metaObject()->className() << " " << w->objectName().toStdString();
            EXPECT_TRUE(w->focusPolicy() & Qt::TabFocus) << w->objectName().toStdString();
        }
    }
    auto named = [&](const QString& name) {
        for (QWidget* w : window->findChildren<QWidget*>())
            if (w->accessibleName() == name) return true;
        return false;
    };
    for (const char* name : {"Apply", "Profile3", "DPI2", "OK", "Cancel", "Restore All", "MAIN", "Language", "Button 4",
                             "Light colour #FEFF6B01"})
        EXPECT_TRUE(named(QString::fromUtf8(name))) << name;
}

// 0x1B82 through the window's own endpoint, sent from another thread as a peer would.
TEST_F(CfgWindowTest, CpiLevelMessageHighlightsTheLevelWithoutMarkingChanges) {
    open();
    const auto self = findWindow(kConfigClass, kConfigCaption);
    ASSERT_TRUE(self);
    std::optional<std::int64_t> result;
    std::thread peer([&] { result = sendMessage(*self, {kMsgSetCpiLevel, 1, 0}, 20000); });
    ASSERT_TRUE(test::runQtUntil([&] { return dm->FCurrentProfileInfo.ConfigInfo.CurrentCPIIndex == 1; }));
    peer.join();
    EXPECT_EQ(result, 1);
    EXPECT_EQ(ui::styleName(window->DpiPage->Rows[1].BtnCPI), "MYDPIBTNCURRENTA");
    EXPECT_EQ(ui::styleName(window->DpiPage->Rows[0].BtnCPI), "MYDPIBTNA");
    EXPECT_FALSE(window->state().unsavedChanges);
}

TEST_F(CfgWindowTest, DeviceArrivalEnablesApplyAgain) {
    open(std::chrono::hours(1));  // no arrival for the mouse that was there before
    window->BtnApply->setEnabled(false);
    mouse.reset();
    startMouse();
    EXPECT_TRUE(test::runQtUntil([&] { return window->BtnApply->isEnabled(); }));
}

}  // namespace
}  // namespace orn

namespace orn {
namespace {

// Chooses item `top`, then its sub-item `sub`, of the open button function menu, as an
// accessibility tool does.
void chooseInMenu(ui::TuiMenuEx& menu, int top, int sub) {
    auto press = [](QAccessibleInterface* item) {
        ASSERT_NE(item, nullptr);
        item->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QApplication::processEvents();  // the action is carried out after it returned
    };
    press(QAccessible::queryAccessibleInterface(menu.Items().Box())->child(top));
    press(QAccessible::queryAccessibleInterface(menu.Items().Items(top)->SubItems().Box())->child(sub));
}

TEST_F(CfgWindowTest, FunctionMenuOnTheMainPageSlots) {
    open();
    ASSERT_TRUE(applied());
    // "Copy" under "Basic" for the fourth slot, then Apply.
    window->MainPage->BtnSet[3]->click();
    ASSERT_TRUE(window->uiMenuEx1->IsMenuOpen());
    EXPECT_EQ(ui::TuiMenuEx::RememberedSelectedID(), 1004);  // Next Track, the factory function
    window->state().unsavedChanges = false;
    chooseInMenu(*window->uiMenuEx1, 7, 1);
    EXPECT_FALSE(window->uiMenuEx1->IsMenuOpen());
    EXPECT_TRUE(window->state().unsavedChanges);
    EXPECT_EQ(window->MainPage->BtnSet[3]->text(), QStringLiteral("Copy"));
    ASSERT_TRUE(applied());
    // Button block of Profile1 at 0x0090: the count, then 4 bytes per device slot; slot 3 is
    // combo code 0x0F, left Ctrl 0x01, the usage of C 0x06, no second key.
    EXPECT_EQ(memoryByte(0x0090), 10);
    EXPECT_EQ((std::vector<int>{memoryByte(0x0090 + 13), memoryByte(0x0090 + 14), memoryByte(0x0090 + 15),
                                memoryByte(0x0090 + 16)}),
              (std::vector<int>{0x0F, 0x01, 0x06, 0x00}));

    // "Run" under "Advanced" on the sixth slot; opened again, the menu shows it inside "Advanced".
    window->MainPage->BtnSet[5]->click();
    chooseInMenu(*window->uiMenuEx1, 8, 3);
    EXPECT_EQ(window->MainPage->BtnSet[5]->text(), QStringLiteral("Run"));
    window->MainPage->BtnSet[5]->click();
    ui::TuiMenuItemsEx& advanced = window->uiMenuEx1->Items().Items(8)->SubItems();
    QAccessible::queryAccessibleInterface(window->uiMenuEx1->Items().Box())
        ->child(8)
        ->actionInterface()
        ->doAction(QAccessibleActionInterface::showMenuAction());
    QApplication::processEvents();
    ASSERT_TRUE(advanced.GetIsMenuOpened());
    EXPECT_EQ(advanced.Box()->ItemIndex(), 3);
    EXPECT_TRUE(advanced.Box()->BoxItems()[3].IsSelected);
    window->uiMenuEx1->CloseAll();
}

}  // namespace
}  // namespace orn
