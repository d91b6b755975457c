#include "config/ProgressSequence.h"

#include <algorithm>

namespace orn {

void ProgressSequence::Start() {
    value_ = 0;
    visible_ = true;
}

void ProgressSequence::Step(int done, int total) {
    if (!visible_ || total <= 0) return;  // a late step after the end shows nothing
    value_ = std::max(value_, std::clamp(100 * done / total, 0, 100));
}

void ProgressSequence::Finish() {
    value_ = 0;
    visible_ = false;
}

}  // namespace orn
