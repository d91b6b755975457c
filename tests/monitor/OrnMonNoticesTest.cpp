// The monitor's desktop notices as a user sees them: OrnMon and ornmouse-emu as processes, a
// private session bus with a small notification server that records every notice, a private
// PulseAudio daemon, and a stand-in configuration window for the "Open settings" action.
#include "MuteInEveryProfile.h"
#include "ChildProcess.h"
#include "MonitorProcessFixture.h"

#include "../messaging/EndpointFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <atomic>
#include <fstream>

#include "common/device/EmuWire.h"
#include "common/storage/DMUnit.h"
#include "common/storage/MonitorSettings.h"
#include "common/storage/Paths.h"
#include "common/ui/messaging/WindowMessages.h"
#include "PrivateBus.h"

namespace orn {
namespace {

using namespace std::chrono_literals;

using test::bin;

class OrnMonNotices : public test::MonitorProcessTest {
protected:
    void SetUp() override {
        test::MonitorProcessTest::SetUp();
        if (HasFatalFailure()) return;
        dbus = std::make_unique<test::PrivateBus>(home.root() / "dbus");
        ASSERT_TRUE(test::eventually([&] { return dbus->ready(); }));
        ::setenv("DBUS_SESSION_BUS_ADDRESS", dbus->address().c_str(), 1);
        log = home.root() / "notices.jsonl";
    }

    void startServer() {
        std::filesystem::remove(log.string() + ".ready");
        server = std::make_unique<test::ChildProcess>(std::vector<std::string>{"/usr/bin/python3", NOTIFICATION_SERVER, log.string()});
        ASSERT_TRUE(test::eventually([&] { return std::filesystem::exists(log.string() + ".ready"); }));
    }

    std::vector<QJsonObject> notices() const {
        std::vector<QJsonObject> out;
        std::ifstream in(log);
        for (std::string line; std::getline(in, line);) {
            QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
            // The test desktop has no tray: the monitor's one note about that is not what is tested here.
            if (o["body"].toString().startsWith(QStringLiteral("No tray was found"))) continue;
            out.push_back(std::move(o));
        }
        return out;
    }
    // Waits for notice number n (0-based) and returns it.
    QJsonObject notice(std::size_t n) {
        EXPECT_TRUE(test::eventually([&] { return notices().size() > n; })) << "notice " << n;
        const auto all = notices();
        return all.size() > n ? all[n] : QJsonObject();
    }
    void tellMonitor(std::uint32_t message, std::int64_t wParam, std::int64_t lParam) {
        const auto mon = findWindow(kMonitorClass, "");
        ASSERT_TRUE(mon);
        ASSERT_TRUE(sendMessage(*mon, {message, wParam, lParam}, 10000));
    }

    std::unique_ptr<test::PrivateBus> dbus;
    std::unique_ptr<test::ChildProcess> server;
    std::filesystem::path log;
};

TEST_F(OrnMonNotices, ProfileAndMuteNoticesReachTheServerAndReplaceTheirPredecessors) {
    {  // button 4 of every profile mutes; Profile3 has three CPI levels, the second active
        test::storeMuteOnButton4InEveryProfile();
        TDM dm;
        auto p = std::make_unique<TMouseProfileInfo>();
        ASSERT_TRUE(dm.ReadProfileInfo(*p, 2));
        TMOUSECONFIGINFO& c = p->ConfigInfo;
        c.CPILevel = 3;
        c.CurrentCPIIndex = 1;
        c.CPIState[0] = {400, 400, 1, {}};
        c.CPIState[1] = {800, 400, 1, {}};
        c.CPIState[2] = {1600, 1600, 1, {}};
        ASSERT_TRUE(dm.SaveBackToProfileInfo(*p, 2));
        dm.SaveBackAllProfileInfo();
        dm.SaveBackAllProfileInfoToFile();
    }
    startServer();
    test::ChildProcess mouse({bin("ornmouse-emu"), "run"});
    ASSERT_TRUE(test::eventually(test::emulatedMouseServing));
    std::atomic<int> shows{0};
    test::ServedEndpoint cfg({std::string(kConfigClass), std::string(kConfigCaption), defaultEndpointFolder(), {}},
                             [&](LocalEndpoint&, const WindowMessage& m) -> std::int64_t {
                                 if (m.message == kMsgShowWindow) ++shows;
                                 return 0;
                             });
    test::ChildProcess monitor({bin("OrnMon")});
    ASSERT_TRUE(test::eventually([&] { return findWindow(kMonitorClass, kMonitorCaption).has_value(); }));
    // Reading starts about 3 s after start; repeat the first report until its notice shows. (A
    // monitor without a tray says so in a notice of its own at start.)
    QJsonObject first;
    ASSERT_TRUE(test::eventually([&] {
        emu("profile", 0);
        return test::eventually([&] {
            for (const QJsonObject& n : notices())
                if (n["summary"].toString() == "Profile1") first = n;
            return !first.isEmpty();
        }, 1s);
    }));
    const std::size_t base = notices().size();

    ASSERT_EQ(emu("profile", 2), 0);
    const QJsonObject p3 = notice(base);
    EXPECT_EQ(p3["summary"].toString(), "Profile3");
    EXPECT_EQ(p3["body"].toString(), QString::fromUtf8("DPI1 400 · <b>DPI2 800 x 400</b> · DPI3 1600"));
    EXPECT_EQ(p3["icon"].toString(), "input-mouse");
    EXPECT_EQ(p3["replaces"].toInt(), first["id"].toInt());  // replaces, does not stack
    EXPECT_EQ(p3["actions"].toVariant().toStringList(), (QStringList{"open-settings", "Open settings"}));
    EXPECT_TRUE(p3["transient"].toBool());

    EXPECT_FALSE(daemon->sourceMuted("testmic"));
    ASSERT_EQ(emu("press", 3), 0);
    const QJsonObject muted = notice(base + 1);
    EXPECT_TRUE(daemon->sourceMuted("testmic"));
    EXPECT_EQ(muted["summary"].toString(), "Microphone muted");
    EXPECT_EQ(muted["icon"].toString(), "microphone-sensitivity-muted");
    EXPECT_EQ(muted["replaces"].toInt(), 0);  // its own kind: the profile notice stays
    ASSERT_EQ(emu("press", 3), 0);
    const QJsonObject on = notice(base + 2);
    EXPECT_EQ(on["summary"].toString(), "Microphone on");
    EXPECT_EQ(on["icon"].toString(), "audio-input-microphone");
    EXPECT_EQ(on["replaces"].toInt(), muted["id"].toInt());
    EXPECT_TRUE(on["actions"].toArray().isEmpty());

    // "Open settings" on the profile notice opens the configuration window.
    ASSERT_EQ(std::system(("dbus-send --session --type=method_call --dest=org.freedesktop.Notifications "
                           "/org/freedesktop/Notifications org.orn.TestControl.Invoke uint32:" +
                           std::to_string(p3["id"].toInt()) + " string:open-settings")
                              .c_str()),
              0);
    EXPECT_TRUE(test::eventually([&] { return shows > 0; }));

    // Turned off: a profile change and a mute show nothing. The next notice after turning them on
    // again is the one that follows.
    {
        TDM dm;
        SaveMonitorSettings(dm.Store(), dm.FOptionsFromConfigFile.ProfileRegFolder, {false, true, {}});
    }
    tellMonitor(kMsgProfilesChanged, 1, 0);
    ASSERT_EQ(emu("profile", 1), 0);
    ASSERT_EQ(emu("press", 3), 0);
    ASSERT_TRUE(test::eventually([&] { return daemon->sourceMuted("testmic"); }));
    {
        TDM dm;
        SaveMonitorSettings(dm.Store(), dm.FOptionsFromConfigFile.ProfileRegFolder, {true, true, {}});
        dm.FAllProfileSettingInfo.CurrentLanguage = 1;  // and Simplified Chinese
        dm.SaveBackAllProfileSettingInfo();
    }
    tellMonitor(kMsgLanguageChanged, 1, 0);
    ASSERT_EQ(emu("press", 3), 0);
    const QJsonObject chinese = notice(base + 3);
    EXPECT_EQ(chinese["summary"].toString(), QString::fromUtf8("麦克风已开启"));
    EXPECT_EQ(notices().size(), base + 4);

    // Without a server nothing is shown and the monitor goes on; a new server gets the next one.
    server.reset();
    ASSERT_EQ(emu("press", 3), 0);
    ASSERT_TRUE(test::eventually([&] { return daemon->sourceMuted("testmic"); }));
    tellMonitor(kMsgProfilesChanged, 1, 0);
    startServer();
    ASSERT_EQ(emu("press", 3), 0);
    const QJsonObject again = notice(base + 4);
    EXPECT_EQ(again["summary"].toString(), QString::fromUtf8("麦克风已开启"));

    monitor.terminate();
    EXPECT_EQ(monitor.waitExit(10s), 0);
}

}  // namespace
}  // namespace orn
