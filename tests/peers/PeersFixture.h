// The programs as a user runs them together: OrnMon, OrnCfg (offscreen), the emulated mouse and
// a private PulseAudio daemon in a private home; ornctl run as a command.
#pragma once

#include "../monitor/MonitorProcessFixture.h"
#include "../monitor/MuteInEveryProfile.h"

#include <signal.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/device/EmuWire.h"
#include "common/storage/DMUnit.h"
#include "common/storage/Paths.h"
#include "common/storage/ProfileIdValue.h"
#include "common/ui/messaging/WindowChannel.h"
#include "common/ui/messaging/WindowMessages.h"

namespace orn::test {

class Peers : public MonitorProcessTest {
protected:
    void TearDown() override {
        for (auto* p : {cfg.get(), monitor.get(), mouse.get()})
            if (p) ::kill(p->pid(), SIGCONT);
        cfg.reset();
        monitor.reset();
        mouse.reset();
    }
    void startMouse(std::vector<std::string> options = {}) {
        std::vector<std::string> args{bin("ornmouse-emu"), "run"};
        args.insert(args.end(), options.begin(), options.end());
        mouse = std::make_unique<ChildProcess>(args);
        ASSERT_TRUE(eventually(emulatedMouseServing));
    }
    // Stops the mouse (SIGSTOP) as soon as its log shows the first report it was sent.
    bool stopMouseOnceItIsWritten(const std::filesystem::path& log) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (slurp(log).find("SET") == std::string::npos) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ::kill(mouse->pid(), SIGSTOP);
        return true;
    }
    WindowAddress startMonitor() {
        monitor = std::make_unique<ChildProcess>(std::vector<std::string>{bin("OrnMon")});
        std::optional<WindowAddress> w;
        EXPECT_TRUE(eventually([&] { return (w = findWindow(kMonitorClass, kMonitorCaption)).has_value(); }));
        return w.value_or(WindowAddress{});
    }
    WindowAddress startConfig() {
        cfg = std::make_unique<ChildProcess>(std::vector<std::string>{bin("OrnCfg")});
        std::optional<WindowAddress> w;
        EXPECT_TRUE(eventually([&] { return (w = findWindow(kConfigClass, kConfigCaption)).has_value(); }));
        return w.value_or(WindowAddress{});
    }
    // The monitor reads the mouse about three seconds after its start: until then the profile
    // report is repeated, and "ProfileID" shows when it was taken.
    bool monitorReads(int profile) {
        return eventually([&] {
            emu({"profile", std::to_string(profile)});
            return eventually([&] { return profileId() == static_cast<std::uint32_t>(profile); },
                              std::chrono::seconds(1));
        });
    }
    std::optional<std::uint32_t> profileId() {
        return RegistryStore(RegistryStore::defaultPath()).readDword(kProfileIdKey, kProfileIdValueName);
    }
    int emu(std::vector<std::string> args) {
        args.insert(args.begin(), bin("ornmouse-emu"));
        ChildProcess c(args);
        return c.waitExit(std::chrono::seconds(10)).value_or(-1);
    }
    // ornctl with the test's environment, its output going to files; waited for up to `bound`.
    struct Run {
        std::optional<int> code;
        std::string out, err;
    };
    std::unique_ptr<ChildProcess> startOrnctl(const std::string& args) {
        const std::string cmd = "exec '" + bin("ornctl") + "' " + args + " >'" + (home.root() / "ornctl.out").string() +
                                "' 2>'" + (home.root() / "ornctl.err").string() + "'";
        return std::make_unique<ChildProcess>(std::vector<std::string>{"/bin/sh", "-c", cmd});
    }
    Run finish(ChildProcess& p, std::chrono::milliseconds bound) {
        Run r;
        r.code = p.waitExit(bound);
        r.out = slurp(home.root() / "ornctl.out");
        r.err = slurp(home.root() / "ornctl.err");
        return r;
    }
    Run ornctl(const std::string& args) {
        auto p = startOrnctl(args);
        return finish(*p, std::chrono::seconds(60));
    }
    static std::string slurp(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Button 4 (slot 3) of every profile toggles the microphone.
    static void muteOnButton4() { storeMuteOnButton4InEveryProfile(); }
    static void stop(ChildProcess& p) { ::kill(p.pid(), SIGSTOP); }
    static void resume(ChildProcess& p) { ::kill(p.pid(), SIGCONT); }

    std::unique_ptr<ChildProcess> mouse;
    std::unique_ptr<ChildProcess> monitor;
    std::unique_ptr<ChildProcess> cfg;
};

}  // namespace orn::test
