// The window against a mouse that stops answering (its server held, so every request waits out
// the device bound) and against a store another program holds write-locked: the window keeps
// answering, says what is wrong, and loses nothing.
#include "CfgFixture.h"

#include <sqlite3.h>

#include <QCheckBox>

#include <condition_variable>
#include <thread>

#include "common/device/DeviceProtocol.h"
#include "common/storage/MonitorSettings.h"
#include "config/AutoProfilePage.h"

namespace orn::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Holds the emulated mouse's server, so that it answers nothing until released.
class StoppedMouse {
public:
    explicit StoppedMouse(EmuServer& server) {
        holder_ = std::thread([this, &server] {
            server.withMouse([this](EmuMouse&) {
                std::unique_lock lock(m_);
                held_ = true;
                cv_.notify_all();
                cv_.wait(lock, [this] { return released_; });
                return 0;
            });
        });
        std::unique_lock lock(m_);
        cv_.wait(lock, [this] { return held_; });
    }
    ~StoppedMouse() { resume(); }
    void resume() {
        {
            std::lock_guard lock(m_);
            released_ = true;
        }
        cv_.notify_all();
        if (holder_.joinable()) holder_.join();
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool held_ = false;
    bool released_ = false;
    std::thread holder_;
};

// How long `f` kept the window's thread.
template <class F>
Clock::duration held(F f) {
    const auto start = Clock::now();
    f();
    return Clock::now() - start;
}

// The bound is far below the device's 5 s wait, and loose enough for a loaded machine.
constexpr auto kAnswers = 1s;

TEST_F(CfgWindowTest, AStoppedMouseHoldsNeitherTheWindowNorLosesTheSwitch) {
    open();
    deviceSettled();
    StoppedMouse stopped(*mouse);
    EXPECT_LT(held([&] { window->BtnProfile[2]->click(); }), kAnswers);
    EXPECT_TRUE(window->BtnProfile[2]->isChecked());
    // A switch from the monitor, then the light refreshed as after an apply: queued, not waited.
    EXPECT_LT(held([&] { window->WndProc({kMsgMouseProfileSwitched, 3, 0}); }), kAnswers);
    EXPECT_LT(held([&] { window->RefreshAllPages(); }), kAnswers);
    EXPECT_EQ(dm->FProfileIndex, 3);
    ASSERT_TRUE(runQtUntil([&] { return window->LabelMouseState->isVisible(); }, 30s));
    EXPECT_EQ(window->LabelMouseState->text(), "The mouse is not answering.");

    // Answering again, the mouse gets the newest switch that it missed, and the note goes.
    stopped.resume();
    ASSERT_TRUE(runQtUntil([&] { return window->deviceIdle(); }, 60s));
    EXPECT_FALSE(window->LabelMouseState->isVisible());
    EXPECT_EQ(memoryByte(devmem::kActiveProfile), 3);
    const auto commands = mouse->withMouse([](EmuMouse& m) { return m.profileCommands(); });
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands.back(), (std::array<std::uint8_t, 2>{1, 3}));
}

// Another program's open write transaction holds the store for longer than the store's wait.
TEST_F(CfgWindowTest, AutoPageBoxAgainstALockedStoreAnswersAndShowsWhatIsStored) {
    const std::string key = dm->FOptionsFromConfigFile.ProfileRegFolder;
    SaveMonitorSettings(dm->Store(), key, {true, true, {}});
    open();
    TAutoProfilePage& page = *window->AutoPage;
    QStringList errors;
    page.ShowError = [&](const QString& text) { errors << text; };
    window->ShowPage(4);
    QApplication::processEvents();
    ASSERT_TRUE(page.CheckAutoProfile->isChecked());

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(dm->Store().file().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_LT(held([&] { page.CheckAutoProfile->click(); }), kAnswers);
    ASSERT_TRUE(runQtUntil([&] { return !page.storing(); }, 60s));
    EXPECT_EQ(errors.size(), 1);
    EXPECT_TRUE(LoadMonitorSettings(dm->Store(), key).AutoProfile);
    EXPECT_TRUE(page.CheckAutoProfile->isChecked()) << "the box shows what is stored";

    // Released, the same click is stored.
    sqlite3_exec(other, "ROLLBACK;", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    page.CheckAutoProfile->click();
    ASSERT_TRUE(runQtUntil([&] { return !page.storing(); }, 60s));
    EXPECT_FALSE(LoadMonitorSettings(dm->Store(), key).AutoProfile);
    EXPECT_FALSE(page.CheckAutoProfile->isChecked());
}

}  // namespace
}  // namespace orn::test

namespace orn::test {
namespace {

// The monitor's automatic switch while a question is open: the mouse follows at once, the
// window once the question is closed.
TEST_F(CfgWindowTest, ASwitchDuringAQuestionReachesTheMouseAtOnceAndTheWindowAfter) {
    open();
    deviceSettled();
    int mouseDuringQuestion = -1;
    int windowDuringQuestion = -1;
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* d = qobject_cast<ui::TFrmDialog*>(QApplication::activeModalWidget());
        if (!d || mouseDuringQuestion >= 0) return;
        window->WndProc({kMsgMouseProfileSwitched, 3, 0});  // as the monitor's send is served
        runQtUntil([&] { return memoryByte(devmem::kActiveProfile) == 3; });
        mouseDuringQuestion = memoryByte(devmem::kActiveProfile);
        windowDuringQuestion = dm->FProfileIndex;
        d->BTNCANCEL->click();
    });
    timer.start();
    window->BtnRestor->click();  // "Reset This Profile"
    ASSERT_TRUE(runQtUntil([&] { return mouseDuringQuestion >= 0 && !QApplication::activeModalWidget(); }));
    EXPECT_EQ(mouseDuringQuestion, 3);
    EXPECT_EQ(windowDuringQuestion, 0);
    ASSERT_TRUE(runQtUntil([&] { return dm->FProfileIndex == 3; }));
    EXPECT_TRUE(window->BtnProfile[3]->isChecked());
    deviceSettled();
    EXPECT_EQ(memoryByte(devmem::kActiveProfile), 3);
}

}  // namespace
}  // namespace orn::test
