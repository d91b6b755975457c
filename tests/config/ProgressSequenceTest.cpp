// The apply's progress display, tick by tick: values, visibility and the timer's interval.
#include <gtest/gtest.h>

#include <vector>

#include "config/ProgressSequence.h"

namespace orn {
namespace {

struct Step {
    int value;
    bool visible;
    bool timerActive;
    int interval;
};

std::vector<Step> run(ProgressSequence& p, int ticks) {
    std::vector<Step> out;
    for (int i = 0; i < ticks; ++i) {
        p.Tick();
        out.push_back({p.value(), p.visible(), p.timer().active, p.timer().intervalMs});
    }
    return out;
}

void expectClimb(int step) {
    ProgressSequence p;
    EXPECT_FALSE(p.visible());
    p.Start(step == 200);
    EXPECT_TRUE(p.visible());
    EXPECT_TRUE(p.timer().active);
    EXPECT_EQ(p.timer().intervalMs, step);
    const auto steps = run(p, 11);
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(steps[i].value, 10 * (i + 1));
        EXPECT_TRUE(steps[i].visible);
        EXPECT_TRUE(steps[i].timerActive);
        EXPECT_EQ(steps[i].interval, step);
    }
    // The hold at 91 for one second, then gone and reset.
    EXPECT_EQ(steps[9].value, 91);
    EXPECT_TRUE(steps[9].visible);
    EXPECT_EQ(steps[9].interval, 1000);
    EXPECT_TRUE(steps[9].timerActive);
    EXPECT_EQ(steps[10].value, 0);
    EXPECT_FALSE(steps[10].visible);
    EXPECT_FALSE(steps[10].timerActive);
}

TEST(ProgressSequence, ClimbsInStepsOf100msHoldsAt91AndHides) { expectClimb(100); }

TEST(ProgressSequence, AfterAReportRateChangeStepsAre200ms) { expectClimb(200); }

TEST(ProgressSequence, ASecondStartDuringTheDisplayRestartsTheTimerButKeepsTheValue) {
    ProgressSequence p;
    p.Start(false);
    run(p, 4);
    p.Start(true);
    EXPECT_EQ(p.value(), 40);
    EXPECT_EQ(p.timer().intervalMs, 200);
    p.Tick();
    EXPECT_EQ(p.value(), 50);
}

TEST(ProgressSequence, ATickAfterTheEndStartsNothing) {
    ProgressSequence p;
    p.Start(false);
    run(p, 11);
    ASSERT_FALSE(p.visible());
    EXPECT_FALSE(p.timer().active);
}

}  // namespace
}  // namespace orn
