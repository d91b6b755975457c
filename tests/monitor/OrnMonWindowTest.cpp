// The monitor's window in this process, headless: the real endpoint, an emulated mouse on its
// socket, a private PulseAudio daemon and the real registry store in a temporary home.
#include "MonitorFixture.h"

#include "../messaging/EndpointFixture.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <atomic>
#include <thread>

#include "common/input/HookLibrary.h"
#include "common/storage/ConfigOptions.h"
#include "common/storage/DMUnit.h"
#include "common/storage/ProfileIdValue.h"
#include "common/ui/messaging/WindowMessages.h"
#include "common/ui/messaging/UnixSocket.h"
#include "monitor/MonitorInput.h"
#include "monitor/OrnMonMain.h"

namespace orn {
namespace {

class OrnMonWindow : public ::testing::Test {
protected:
    void SetUp() override {
        daemon = std::make_unique<test::PulseDaemon>(home.root() / "pulse", std::vector<std::string>{
                                                                               "module-null-source source_name=testmic"});
        ASSERT_TRUE(daemon->ready());
        EmuServer::Options eo;
        eo.folder = home.emuFolder();
        std::filesystem::create_directories(eo.folder);
        mouse = std::make_unique<EmuServer>(eo);
        mouse->start();
        dm = std::make_unique<TDM>();
    }
    void TearDown() override {
        window.reset();
        dm.reset();
        mouse.reset();
        daemon.reset();
    }
    // startDelay: when the presence component raises its first arrival.
    TOrnMonMain& open(std::chrono::milliseconds startDelay = std::chrono::milliseconds(10)) {
        TOrnMonOptions o;
        o.hidTransport = std::make_shared<EmuTransport>(home.emuFolder());
        o.presence.emuFolder = home.emuFolder();
        o.presence.watchUdev = false;
        o.presence.startDelay = startDelay;
        window = std::make_unique<TOrnMonMain>(*dm, std::move(o));
        return *window;
    }
    // The first arrival leads to the re-scan that starts the readers. The emulator serves a
    // reader only once it has accepted its connection, so reading counts as started when a
    // (repeatable) profile report has come through.
    void startReading() {
        ASSERT_TRUE(test::runQtUntil([&] { return window->rescans() == 1; }));
        ASSERT_TRUE(test::runQtUntil([&] {
            mouse->switchProfile(4);
            return test::runQtUntil([&] { return profileId() == 4u; }, std::chrono::seconds(1));
        }));
    }
    std::optional<std::uint32_t> profileId() { return dm->Store().readDword(kProfileIdKey, kProfileIdValueName); }
    // Stored in every profile: the monitor follows the profile the mouse reports.
    void storeButtonFunction(int button, int function) {
        for (int i = 0; i < 5; ++i) {
            TMouseProfileInfo p{};
            dm->ReadProfileInfo(p, i);
            p.ConfigInfo.ButtonFuncInfo[button].FunctionIndex = static_cast<Word>(function);
            dm->SaveBackToProfileInfo(p, i);
            dm->SaveProfileInfoToRegistry(i);
        }
        dm->SwitchToProfile(dm->FProfileIndex);
    }
    // Reports are handled in order: once the effect of a later profile report is seen, every
    // earlier report has been handled.
    void settle(int profile) {
        mouse->switchProfile(profile);
        ASSERT_TRUE(test::runQtUntil([&] { return profileId() == std::uint32_t(profile); }));
    }

    test::TempHome home;
    std::unique_ptr<test::PulseDaemon> daemon;
    std::unique_ptr<EmuServer> mouse;
    std::unique_ptr<TDM> dm;
    std::unique_ptr<TOrnMonMain> window;
};

TEST_F(OrnMonWindow, MuteButtonTogglesTheMicrophoneAndOtherButtonsDoNothing) {
    storeButtonFunction(3, 28);
    storeButtonFunction(2, 15);
    open();
    ASSERT_EQ(window->microphone().EndpointName(), "testmic");
    startReading();

    mouse->pressKey(3);
    ASSERT_TRUE(test::runQtUntil([&] { return window->microphone().ChangeNotifications() >= 1; }));
    EXPECT_TRUE(daemon->sourceMuted("testmic"));
    const unsigned afterFirst = window->microphone().ChangeNotifications();

    mouse->pressKey(2);  // a button without the function
    settle(1);
    EXPECT_TRUE(daemon->sourceMuted("testmic"));
    EXPECT_EQ(window->microphone().ChangeNotifications(), afterFirst);

    mouse->pressKey(3);
    ASSERT_TRUE(test::runQtUntil([&] { return window->microphone().ChangeNotifications() > afterFirst; }));
    EXPECT_FALSE(daemon->sourceMuted("testmic"));
}

// The monitor's own button reports do not queue behind other programs: with every connection
// slot of its endpoint held by idle peers, a mute press still toggles the microphone.
TEST_F(OrnMonWindow, MutePressIsHandledWhileOtherProgramsHoldEveryConnection) {
    storeButtonFunction(3, 28);
    open();
    startReading();
    std::vector<UniqueFd> idle;
    for (int i = 0; i < 80; ++i) idle.push_back(connectSameUser(window->endpoint().address().socket));
    ASSERT_TRUE(idle.back());
    mouse->pressKey(3);
    ASSERT_TRUE(test::runQtUntil([&] { return window->microphone().ChangeNotifications() >= 1; }));
    EXPECT_TRUE(daemon->sourceMuted("testmic"));
}

// The mouse's profile button: "ProfileID" is written and the configuration window is told with
// 0x1B80; its handler sends 0x1B7B back while the monitor still waits, and both complete.
TEST_F(OrnMonWindow, ProfileChangeReachesTheConfigurationWindowAndItsAnswerComesBack) {
    open();
    startReading();  // before the stand-in exists, so that it sees only the report below
    std::atomic<int> received{-1};
    std::atomic<std::int64_t> answer{-100};
    const std::string folder = defaultEndpointFolder();
    test::ServedEndpoint cfg({std::string(kConfigClass), std::string(kConfigCaption), folder, {}},
                             [&](LocalEndpoint& self, const WindowMessage& m) -> std::int64_t {
                                 if (m.message != kMsgMouseProfileSwitched) return 0;
                                 received = static_cast<int>(m.wParam);
                                 const auto mon = findWindow(kMonitorClass, "", folder);
                                 answer = mon ? self.send(*mon, {kMsgProfilesChanged, 1, m.wParam}, 10000).value_or(-1) : -2;
                                 return 5;
                             });
    mouse->switchProfile(3);
    ASSERT_TRUE(test::runQtUntil([&] { return answer != -100; }));
    EXPECT_EQ(received, 3);
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(profileId(), 3u);
}

// 0x1B7B reloads in order: settings group, all settings, switch to CurrentGame, that slot.
TEST_F(OrnMonWindow, ProfilesChangedReloadsFromTheRegistry) {
    open();
    {
        TDM cfg;  // the configuration program's manager
        TMouseProfileInfo p{};
        cfg.ReadProfileInfo(p, 2);
        p.ConfigInfo.ButtonFuncInfo[5].FunctionIndex = 28;
        cfg.SaveBackToProfileInfo(p, 2);
        cfg.SaveProfileInfoToRegistry(2);
        cfg.SwitchToProfile(2);
        cfg.SaveBackAllProfileSettingInfo();
    }
    std::optional<std::int64_t> result;
    std::thread sender([&] {
        result = sendMessage(*findWindow(kMonitorClass, ""), {kMsgProfilesChanged, 1, 2}, 10000);
    });
    test::runQtUntil([&] { return result.has_value(); }, std::chrono::seconds(10));
    sender.join();
    EXPECT_EQ(result, 1);
    EXPECT_EQ(dm->FProfileIndex, 2);
    EXPECT_EQ(dm->FCurrentProfileInfo.ConfigInfo.ButtonFuncInfo[5].FunctionIndex, 28);
    EXPECT_EQ(profileId(), 2u);
}

// Only the all-settings record is reloaded: a profile the configuration program switched to
// meanwhile does not become the monitor's current one (0x1B7B brings that).
TEST_F(OrnMonWindow, LanguageChangeRetranslatesTheTrayAndKeepsTheCurrentProfile) {
    open();
    EXPECT_EQ(window->Config1->text(), "Config");
    {
        TDM cfg;
        cfg.FAllProfileSettingInfo.CurrentLanguage = 1;
        cfg.SwitchToProfile(3);
        cfg.SaveBackAllProfileSettingInfo();
    }
    std::optional<std::int64_t> result;
    std::thread sender([&] { result = sendMessage(*findWindow(kMonitorClass, ""), {kMsgLanguageChanged, 1, 0}, 10000); });
    test::runQtUntil([&] { return result.has_value(); }, std::chrono::seconds(10));
    sender.join();
    EXPECT_EQ(window->Config1->text(), QString::fromUtf8("设置"));
    EXPECT_EQ(window->Exit1->text(), QString::fromUtf8("退出"));
    EXPECT_FALSE(window->About1->isVisible());
    EXPECT_EQ(dm->FAllProfileSettingInfo.CurrentLanguage, 1);
    EXPECT_EQ(dm->FProfileIndex, 0);
}

// "ProfileID" holds a slot for outside readers: a reload message whose lParam is no slot still
// reloads but leaves the value alone.
TEST_F(OrnMonWindow, ProfilesChangedWritesProfileIdOnlyForASlot) {
    open();
    for (std::int64_t lParam : {std::int64_t{-1}, std::int64_t{5}, std::int64_t{4294967297}, std::int64_t{3}}) {
        std::optional<std::int64_t> result;
        std::thread sender([&] {
            result = sendMessage(*findWindow(kMonitorClass, ""), {kMsgProfilesChanged, 1, lParam}, 10000);
        });
        test::runQtUntil([&] { return result.has_value(); }, std::chrono::seconds(10));
        sender.join();
        EXPECT_EQ(result, 1) << lParam;
        if (lParam != 3) {
            EXPECT_EQ(profileId(), std::nullopt) << lParam;
        }
    }
    EXPECT_EQ(profileId(), 3u);
}

TEST_F(OrnMonWindow, ArrivalsWithinTheIntervalGiveOneRescan) {
    open(std::chrono::hours(1));
    for (int i = 0; i < 3; ++i) window->input().deviceArrived();
    ASSERT_TRUE(test::runQtUntil([&] { return window->rescans() == 1; }));
    EXPECT_FALSE(window->rescanPending());
}

// The emulated mouse unplugged and plugged in again at once: one re-scan, and reading goes on.
TEST_F(OrnMonWindow, ReplugWithinTheIntervalGivesOneRescanThatReadsAgain) {
    open(std::chrono::hours(1));
    mouse.reset();
    EmuServer::Options eo;
    eo.folder = home.emuFolder();
    mouse = std::make_unique<EmuServer>(eo);
    mouse->start();
    ASSERT_TRUE(test::runQtUntil([&] { return window->rescans() == 1; }));
    EXPECT_FALSE(window->rescanPending());
    ASSERT_TRUE(test::runQtUntil([&] {
        mouse->switchProfile(2);
        return test::runQtUntil([&] { return profileId() == 2u; }, std::chrono::seconds(1));
    }));
}

TEST_F(OrnMonWindow, ConfigShowsAnOpenConfigurationWindowAndExitClosesIt) {
    open();
    std::mutex lock;
    std::vector<std::uint32_t> seen;
    test::ServedEndpoint cfg({std::string(kConfigClass), std::string(kConfigCaption), defaultEndpointFolder(), {}},
                             [&](LocalEndpoint&, const WindowMessage& m) -> std::int64_t {
                                 std::lock_guard g(lock);
                                 seen.push_back(m.message);
                                 return 0;
                             });
    auto count = [&] {
        std::lock_guard g(lock);
        return seen.size();
    };
    window->TrayIcon1Click();
    ASSERT_TRUE(test::runQtUntil([&] { return count() == 2; }));
    QTimer::singleShot(0, window.get(), [&] { window->Exit1Click(); });
    QCoreApplication::exec();  // Exit ends the loop
    ASSERT_TRUE(test::runQtUntil([&] { return count() == 3; }));
    std::lock_guard g(lock);
    EXPECT_EQ(seen, (std::vector<std::uint32_t>{kMsgShowWindow, kMsgSetForeground, kMsgCloseConfig}));
}

// The monitor creates its hook component with the window; a missing library is told to the
// user in a message box, not only on standard error.
TEST_F(OrnMonWindow, MissingHookLibraryIsShownInAnErrorBox) {
    HookLibrary::SetLibraryFile(home.root() / "no-such-folder" / "libkeytap.so");
    struct Shown {
        QString caption, text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
    };
    std::optional<Shown> shown;
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown = Shown{box->windowTitle(), box->text(), box->icon()};
            box->done(QMessageBox::Ok);
        }
    });
    open();
    HookLibrary::SetLibraryFile({});
    ASSERT_TRUE(test::runQtUntil([&] { return shown.has_value(); }, std::chrono::seconds(2)));
    EXPECT_EQ(shown->caption, "Error");
    EXPECT_EQ(shown->text, "libkeytap.so can not be found!");
    EXPECT_EQ(shown->icon, QMessageBox::Critical);
}

}  // namespace
}  // namespace orn

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
