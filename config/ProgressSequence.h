// The apply's progress display: the bar follows the apply's real steps (the writes, the pauses
// the protocol needs, the read-back), never runs ahead of them, and disappears when the work ends.
#pragma once

namespace orn {

class ProgressSequence {
public:
    // The apply's device phase starts: the bar shows, at 0.
    void Start();
    // `done` of `total` steps are over. The bar never goes back, nor past 100.
    void Step(int done, int total);
    // The work ended: the bar goes.
    void Finish();

    int value() const { return value_; }
    bool visible() const { return visible_; }

private:
    int value_ = 0;
    bool visible_ = false;
};

}  // namespace orn
