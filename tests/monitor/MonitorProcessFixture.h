// The monitor's programs run as a user runs them: a private home with a PulseAudio null source,
// the built programs beside the test, the emulated mouse driven through its command line.
#pragma once

#include "ChildProcess.h"
#include "MonitorFixture.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "common/storage/Paths.h"

namespace orn::test {

inline std::string bin(const char* name) { return (programFolder() / name).string(); }

class MonitorProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        daemon = std::make_unique<PulseDaemon>(home.root() / "pulse",
                                               std::vector<std::string>{"module-null-source source_name=testmic"});
        ASSERT_TRUE(daemon->ready());
    }
    // `ornmouse-emu VERB VALUE` (press, profile, ...); its exit status.
    static int emu(const std::string& verb, int value) {
        ChildProcess c({bin("ornmouse-emu"), verb, std::to_string(value)});
        return c.waitExit(std::chrono::seconds(10)).value_or(-1);
    }

    TempHome home;
    std::unique_ptr<PulseDaemon> daemon;
};

}  // namespace orn::test
