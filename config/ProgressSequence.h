// The apply's progress display: a bar that climbs in steps of ten on a timer, holds one second at
// 91 and disappears. It does not follow the real writes; it is timed to cover them. The window
// mirrors `timer` onto its QTimer and calls Tick() at each timeout.
#pragma once

namespace orn {

class ProgressSequence {
public:
    struct Timer {
        bool active = false;
        int intervalMs = 100;
    };

    static constexpr int kFastStepMs = 100;
    static constexpr int kSlowStepMs = 200;  // after a report-rate change the mouse needs longer
    static constexpr int kHoldMs = 1000;
    static constexpr int kHoldValue = 90;

    // The apply's device phase starts: restart the timer and show the bar.
    void Start(bool reportRateChanged);
    // One timer tick.
    void Tick();

    int value() const { return value_; }
    bool visible() const { return visible_; }
    const Timer& timer() const { return timer_; }

private:
    int value_ = 0;
    bool visible_ = false;
    Timer timer_;
};

}  // namespace orn
