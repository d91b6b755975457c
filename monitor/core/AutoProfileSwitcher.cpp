/*
 * Chooses the mouse profile from the focused application after a dwell, remembering the profile to
 * return to. FocusChanged and SetRules only restart the owner's timer; the decision happens in
 * DwellElapsed. ProfileChanged records choices made elsewhere as manual, which blocks automatic
 * switching until the next focus change.
 */
#include "monitor/core/AutoProfileSwitcher.h"

namespace orn {

TAutoProfileSwitcher::TAutoProfileSwitcher(Hooks hooks, int activeProfile)
    : hooks_(std::move(hooks)), active_(activeProfile) {}

void TAutoProfileSwitcher::SetRules(std::vector<AutoProfileRule> rules, bool enabled) {
    const bool changed = enabled != enabled_ || rules != rules_;
    rules_ = std::move(rules);
    enabled_ = enabled;
    // Only a real change re-evaluates, and only when a focus is known and no manual choice holds.
    if (changed && focused_ && !manual_) startDwell();
}

void TAutoProfileSwitcher::FocusChanged(const FocusedApplication& app) {
    focused_ = app;
    manual_ = false;
    startDwell();
}

void TAutoProfileSwitcher::startDwell() {
    if (hooks_.startTimer) hooks_.startTimer(kDwell);
}

void TAutoProfileSwitcher::DwellElapsed() {
    if (!focused_ || manual_) return;
    const std::optional<int> wanted = enabled_ ? MatchAutoProfileRule(rules_, *focused_) : std::nullopt;
    int target = active_;
    if (wanted) {
        // Set only on the first match, so chained matches keep the original. Example: active 0,
        // app A's rule gives 2, so before_ becomes 0 and the switcher moves to 2; app B's rule
        // gives 3, so before_ stays 0 and it moves to 3; an app with no rule brings back 0.
        if (!before_) before_ = active_;
        target = *wanted;
    } else if (before_) {
        target = *before_;
        before_.reset();
    }
    if (target == active_) return;
    active_ = target;
    if (hooks_.switchTo) hooks_.switchTo(target);
}

void TAutoProfileSwitcher::ProfileChanged(int profile) {
    // A profile equal to active_, such as the echo of this switcher's own switchTo, is not a
    // manual choice.
    if (profile == active_) return;
    active_ = profile;
    before_.reset();
    manual_ = true;
    if (hooks_.stopTimer) hooks_.stopTimer();
}

}  // namespace orn
