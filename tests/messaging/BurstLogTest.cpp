#include "common/ui/messaging/BurstLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orn {
namespace {

using namespace std::chrono_literals;

// A flood is one line when it starts and one with its count once it has been quiet; kinds count
// apart, and a new burst after the quiet starts over.
TEST(BurstLog, AFloodIsOneLineAndItsCount) {
    std::vector<std::string> lines;
    BurstLog log([&](const std::string& s) { lines.push_back(s); }, 2s);
    const BurstLog::Clock::time_point t0{};
    for (int i = 0; i < 100000; ++i) log.warn("dropped", "dropped message " + std::to_string(i), t0 + i * 10us);
    log.warn("refused", "refused one", t0 + 1s);
    EXPECT_EQ(lines, (std::vector<std::string>{"dropped message 0", "refused one"}));
    log.flush(t0 + 2s);  // 1 s after the last "dropped": still the same burst
    EXPECT_EQ(lines.size(), 2u);
    EXPECT_TRUE(log.counting());
    log.flush(t0 + 3100ms);
    EXPECT_EQ(lines, (std::vector<std::string>{"dropped message 0", "refused one",
                                               "dropped: 99999 more in the same burst"}));
    EXPECT_FALSE(log.counting());  // the lone "refused" ended without a count line
    log.warn("dropped", "dropped again", t0 + 10s);
    EXPECT_EQ(lines.back(), "dropped again");
}

}  // namespace
}  // namespace orn
