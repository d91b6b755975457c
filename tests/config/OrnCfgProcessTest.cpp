// OrnCfg as a user runs it: a process of its own with the emulated mouse (ornmouse-emu) and this
// test standing in for the monitor on the local message channel.
#include "CfgFixture.h"
#include "../monitor/ChildProcess.h"

#include "common/device/EmuWire.h"
#include "common/storage/ConfigOptions.h"
#include "common/storage/Paths.h"
#include "common/storage/ProfileIdValue.h"
#include "common/ui/messaging/WindowChannel.h"

namespace orn {
namespace {

using namespace std::chrono_literals;

std::string bin(const char* name) { return (programFolder() / name).string(); }

class OrnCfgProcess : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        RegistryStore(RegistryStore::defaultPath()).openKey(kProfileIdKey, true);
        monitor = std::make_unique<test::ServedEndpoint>(
            LocalEndpoint::Options{std::string(kMonitorClass), std::string(kMonitorCaption), {}, {}},
            [this](LocalEndpoint&, const WindowMessage& m) -> std::int64_t {
                std::lock_guard g(received.lock);
                received.messages.push_back(m);
                return 1;
            });
        mouse = std::make_unique<test::ChildProcess>(std::vector<std::string>{bin("ornmouse-emu"), "run"});
        ASSERT_TRUE(test::eventually([&] {
            std::error_code ec;
            for (const auto& e : std::filesystem::directory_iterator(emuwire::emuSocketFolder(false), ec))
                if (e.path().extension() == emuwire::kSocketSuffix) return true;
            return false;
        }));
    }
    void TearDown() override {
        cfg.reset();
        mouse.reset();
        monitor.reset();
    }
    // Starts OrnCfg and waits until its window answers on the channel.
    WindowAddress start() {
        cfg = std::make_unique<test::ChildProcess>(std::vector<std::string>{bin("OrnCfg")});
        std::optional<WindowAddress> w;
        EXPECT_TRUE(test::eventually([&] { return (w = findWindow(kConfigClass, kConfigCaption)).has_value(); }));
        return w.value_or(WindowAddress{});
    }
    std::optional<std::uint32_t> profileId() {
        return RegistryStore(RegistryStore::defaultPath()).readDword(kProfileIdKey, kProfileIdValueName);
    }
    std::vector<WindowMessage> reloads() {
        std::vector<WindowMessage> out;
        for (const WindowMessage& m : received.take())
            if (m.message == kMsgProfilesChanged) out.push_back(m);
        return out;
    }

    test::CfgHome home;
    test::Received received;
    std::unique_ptr<test::ServedEndpoint> monitor;
    std::unique_ptr<test::ChildProcess> mouse;
    std::unique_ptr<test::ChildProcess> cfg;
};

TEST_F(OrnCfgProcess, MouseProfileSwitchActsAsTheProfileButtonAndOtherIndicesDoNothing) {
    const WindowAddress w = start();
    received.take();
    // Sent, as the monitor does: handled (and the reload sent back) before the send returns.
    ASSERT_TRUE(sendMessage(w, {kMsgMouseProfileSwitched, 2, 0}, 20000).has_value());
    EXPECT_EQ(profileId(), 2u);
    auto r = reloads();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].wParam, 1);
    EXPECT_EQ(r[0].lParam, 2);

    ASSERT_TRUE(sendMessage(w, {kMsgMouseProfileSwitched, 7, 0}, 20000).has_value());
    EXPECT_EQ(profileId(), 2u);
    EXPECT_TRUE(reloads().empty());

    // The mouse was told: its memory's active-profile byte is 2.
    const auto dump = home.root() / "memory.bin";
    test::ChildProcess d({bin("ornmouse-emu"), "dump", dump.string()});
    ASSERT_EQ(d.waitExit(10s), 0);
    std::ifstream in(dump, std::ios::binary);
    std::vector<char> memory((std::istreambuf_iterator<char>(in)), {});
    ASSERT_EQ(memory.size(), 65536u);
    EXPECT_EQ(memory[0x0043], 2);
}

TEST_F(OrnCfgProcess, CpiLevelMessageIsTakenAndTheEndMessageEndsTheProgram) {
    const WindowAddress w = start();
    EXPECT_EQ(sendMessage(w, {kMsgSetCpiLevel, 1, 0}, 20000), 1);
    EXPECT_EQ(sendMessage(w, {kMsgSetCpiLevel, 9, 0}, 20000), 0);  // not a level: ignored
    ASSERT_TRUE(postMessage(w, {kMsgCloseConfig, 0, 0}));
    EXPECT_EQ(cfg->waitExit(20s), 0);
    EXPECT_FALSE(findWindow(kConfigClass, "").has_value());
}

TEST_F(OrnCfgProcess, ASecondStartEndsAtOnceWithoutAWindow) {
    const WindowAddress first = start();
    test::ChildProcess second({bin("OrnCfg")});
    EXPECT_EQ(second.waitExit(20s), 0);
    // The first one still answers.
    EXPECT_TRUE(sendMessage(first, {kMsgReserved1B7E, 0, 0}, 20000).has_value());
    ASSERT_TRUE(postMessage(first, {kMsgCloseConfig, 0, 0}));
    EXPECT_EQ(cfg->waitExit(20s), 0);
    // Once it ended, the lock is free again.
    start();
    ASSERT_TRUE(postMessage(findWindow(kConfigClass, "").value_or(WindowAddress{}), {kMsgCloseConfig, 0, 0}));
    EXPECT_EQ(cfg->waitExit(20s), 0);
}

// A broken registry store: OrnCfg shows its start-up error box; SIGTERM ends it at once.
TEST_F(OrnCfgProcess, TerminateSignalEndsTheStartUpErrorBox) {
    {
        std::ofstream out(RegistryStore::defaultPath(), std::ios::binary | std::ios::trunc);
        out << std::string(4096, 'x');
    }
    cfg = std::make_unique<test::ChildProcess>(std::vector<std::string>{bin("OrnCfg")});
    // Still running: the box waits for an answer.
    EXPECT_FALSE(cfg->waitExit(2s).has_value());
    cfg->terminate();
    const auto start = std::chrono::steady_clock::now();
    const std::optional<int> code = cfg->waitExit(5s);
    ASSERT_TRUE(code.has_value()) << "still running after SIGTERM";
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    EXPECT_EQ(*code, 1);  // the start failed
}

}  // namespace
}  // namespace orn
