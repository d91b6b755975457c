#include "config/ProgressSequence.h"

namespace orn {

void ProgressSequence::Start(bool reportRateChanged) {
    timer_.active = false;
    timer_.intervalMs = reportRateChanged ? kSlowStepMs : kFastStepMs;
    timer_.active = true;
    visible_ = true;
}

void ProgressSequence::Tick() {
    if (value_ == kHoldValue) {
        timer_.active = false;
        timer_.intervalMs = kHoldMs;
        timer_.active = true;
        value_ += 1;
        return;
    }
    value_ += 10;
    if (value_ >= 100) {
        timer_.active = false;
        visible_ = false;
        value_ = 0;
    }
}

}  // namespace orn
