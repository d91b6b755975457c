// The configuration window in this process, headless: a private home, the real registry store,
// an emulated mouse on its real socket with a report log, and a stand-in monitor endpoint that
// records what it is sent.
#pragma once

#include "../messaging/EndpointFixture.h"
#include "../monitor/QtWait.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QTimer>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "common/device/EmuTransport.h"
#include "common/device/emu/EmuServer.h"
#include "common/storage/DMUnit.h"
#include "common/storage/Paths.h"
#include "common/ui/WarningDialog.h"
#include "common/ui/messaging/WindowMessages.h"
#include "config/OrnCfgMain.h"

namespace orn::test {

class CfgHome {
public:
    CfgHome() {
        std::string t = (std::filesystem::temp_directory_path() / "orn-cfg-XXXXXX").string();
        root_ = ::mkdtemp(t.data());
        for (const char* d : {"rt", "config", "home", "docs"}) std::filesystem::create_directories(root_ / d);
        std::filesystem::permissions(root_ / "rt", std::filesystem::perms::owner_all);
        ::setenv("XDG_RUNTIME_DIR", (root_ / "rt").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
        ::setenv("HOME", (root_ / "home").c_str(), 1);
        ::setenv("XDG_DOCUMENTS_DIR", (root_ / "docs").c_str(), 1);
    }
    ~CfgHome() {
        std::error_code ec;
        std::filesystem::permissions(root_, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(root_, ec);
    }
    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path emuFolder() const { return root_ / "rt" / "orn-hidemu"; }

private:
    std::filesystem::path root_;
};

// Runs the real ornctl beside the test as its own process; its exit status.
inline int ornctl(std::vector<std::string> args) {
    const std::string program = (programFolder() / "ornctl").string();
    args.insert(args.begin(), program);
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The messages a stand-in monitor received.
struct Received {
    std::mutex lock;
    std::vector<WindowMessage> messages;
    std::vector<WindowMessage> take() {
        std::lock_guard g(lock);
        return std::exchange(messages, {});
    }
};

// One memory write the emulated mouse received: address and payload.
struct MemoryWrite {
    int address;
    std::vector<int> bytes;
};

// Answers the next skinned dialog with OK (1) or Cancel (2) once it runs, and records its texts.
class DialogAnswer {
public:
    explicit DialogAnswer(int result) {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this, result] {
            auto* d = qobject_cast<ui::TFrmDialog*>(QApplication::activeModalWidget());
            if (!d) return;
            timer_.stop();
            for (QLabel* l : d->findChildren<QLabel*>())
                if (!l->text().isEmpty()) texts << l->text();
            ++shown;
            (result == ui::kDialogOK ? d->BTNOK : d->BTNCANCEL)->click();
        });
        timer_.start();
    }
    QStringList texts;
    int shown = 0;

private:
    QTimer timer_;
};

class CfgWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        startMouse();
        monitor = std::make_unique<ServedEndpoint>(
            LocalEndpoint::Options{std::string(kMonitorClass), std::string(kMonitorCaption), {}, {}},
            [this](LocalEndpoint&, const WindowMessage& m) -> std::int64_t {
                std::lock_guard g(received.lock);
                received.messages.push_back(m);
                return 1;
            });
        dm = std::make_unique<TDM>();
    }
    void TearDown() override {
        window.reset();
        dm.reset();
        monitor.reset();
        mouse.reset();
    }
    // ignoreWritesTo: addresses whose writes the mouse takes without storing them.
    void startMouse(std::vector<std::uint16_t> refuseWritesTo = {}, std::vector<std::uint16_t> ignoreWritesTo = {}) {
        std::filesystem::create_directories(home.emuFolder());
        EmuServer::Options eo;
        eo.refuseWritesTo = std::move(refuseWritesTo);
        eo.ignoreWritesTo = std::move(ignoreWritesTo);
        eo.folder = home.emuFolder();
        eo.logFile = home.root() / "emu.log";
        mouse = std::make_unique<EmuServer>(eo);
        mouse->start();
    }
    // startDelay: when the presence component raises the arrival of a mouse already there.
    TOrnCfgMain& open(std::chrono::milliseconds startDelay = std::chrono::milliseconds(10)) {
        TOrnCfgOptions o;
        o.hidTransport = std::make_shared<EmuTransport>(home.emuFolder());
        o.presence.emuFolder = home.emuFolder();
        o.presence.watchUdev = false;
        o.presence.startDelay = startDelay;
        o.desktop = desktop;
        o.monitorProgram = monitorProgram;
        window = std::make_unique<TOrnCfgMain>(*dm, o);
        window->show();
        QApplication::processEvents();
        return *window;
    }
    // Waits until the window's device work (an apply, a restore's write) has ended.
    void settle() { ASSERT_TRUE(runQtUntil([&] { return !window->applying(); })); }
    // The window's device work has ended (quick writes run on its worker).
    void deviceSettled() { ASSERT_TRUE(runQtUntil([&] { return window->deviceIdle(); })); }
    // Applies as the Apply button does; true when the mouse took every report.
    bool applied() {
        window->BtnApply->click();
        settle();
        return window->lastApplyOk();
    }
    std::array<std::uint8_t, 5> light() {
        return mouse->withMouse([](EmuMouse& m) { return m.light(); });
    }
    int memoryByte(int address) {
        return mouse->withMouse([address](EmuMouse& m) { return int(m.memory()[address]); });
    }
    // Lines of the emulator's log so far.
    std::vector<std::string> logLines() {
        std::ifstream in(home.root() / "emu.log");
        std::vector<std::string> out;
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }
    // The memory writes (command 2) logged from line `from` on.
    std::vector<MemoryWrite> writesSince(std::size_t from) {
        std::vector<MemoryWrite> out;
        const auto lines = logLines();
        for (std::size_t i = from; i < lines.size(); ++i) {
            std::istringstream in(lines[i]);
            std::string kind;
            in >> kind;
            std::vector<int> b;
            for (std::string h; in >> h;) b.push_back(std::stoi(h, nullptr, 16));
            if (kind != "SET" || b.size() < 8 || b[1] != 2) continue;
            const int address = b[2] | b[3] << 8;
            const int length = b[4] | b[5] << 8;
            out.push_back({address, std::vector<int>(b.begin() + 8, b.begin() + 8 + length)});
        }
        return out;
    }
    // Whether a write went into the CPI, button or LED block of profile slot p.
    static bool touchesProfile(const std::vector<MemoryWrite>& writes, int p) {
        for (const MemoryWrite& w : writes)
            if (w.address >= 0x004F + 256 * p && w.address < 0x004F + 256 * p + 0xB0) return true;
        return false;
    }
    std::vector<WindowMessage> messagesOf(std::uint32_t number) {
        std::vector<WindowMessage> out;
        std::lock_guard g(received.lock);
        for (const WindowMessage& m : received.messages)
            if (m.message == number) out.push_back(m);
        return out;
    }

    CfgHome home;
    std::unique_ptr<EmuServer> mouse;
    Received received;
    std::unique_ptr<ServedEndpoint> monitor;
    std::unique_ptr<TDM> dm;
    std::shared_ptr<RecordingSettingsSink> desktop = std::make_shared<RecordingSettingsSink>();
    std::filesystem::path monitorProgram = "-";  // started when no monitor answers; "-" none
    std::unique_ptr<TOrnCfgMain> window;
};

}  // namespace orn::test
