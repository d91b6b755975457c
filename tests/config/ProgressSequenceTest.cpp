// The apply's progress bar follows the steps it is told of and ends with the work.
#include <gtest/gtest.h>

#include "config/ProgressSequence.h"

namespace orn {
namespace {

TEST(ProgressSequence, FollowsTheStepsNeverBackNorPastTheEndAndHidesAtTheEnd) {
    ProgressSequence p;
    p.Step(1, 4);  // before the start: nothing shows
    EXPECT_FALSE(p.visible());
    p.Start();
    EXPECT_TRUE(p.visible());
    EXPECT_EQ(p.value(), 0);
    const struct {
        int done, total, want;
    } steps[] = {{1, 4, 25}, {3, 4, 75}, {2, 4, 75} /* late report */, {5, 4, 100}, {1, 0, 100}};
    for (const auto& s : steps) {
        p.Step(s.done, s.total);
        EXPECT_EQ(p.value(), s.want) << s.done << "/" << s.total;
    }
    p.Finish();
    EXPECT_FALSE(p.visible());
    p.Step(4, 4);  // a step delivered after the end
    EXPECT_FALSE(p.visible());
    p.Start();
    EXPECT_EQ(p.value(), 0);  // a new apply starts from nothing
}

}  // namespace
}  // namespace orn
