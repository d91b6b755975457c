// Automatic profiles per application: which profile the focused application wants, once the
// focus has stayed for a short dwell, and the way back to the profile that was active before.
//
// Plain logic without a clock of its own: the owner runs the one-shot dwell timer the hooks ask
// for and calls DwellElapsed when it fires. Runs on one thread.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

#include "common/storage/MonitorSettings.h"
#include "common/desktop/FocusedApplication.h"

namespace orn {

class TAutoProfileSwitcher {
public:
    // Alt-Tab passes windows faster than this; only a focus that stays switches the mouse.
    static constexpr std::chrono::milliseconds kDwell{500};

    struct Hooks {
        std::function<void(std::chrono::milliseconds)> startTimer;  // (re)starts the dwell timer
        std::function<void()> stopTimer;
        std::function<void(int profile)> switchTo;  // as a profile button does
    };

    TAutoProfileSwitcher(Hooks hooks, int activeProfile);

    // New rules, or automatic profiles turned on or off: the focused application is looked at
    // again after the dwell (turned off, the profile from before comes back).
    void SetRules(std::vector<AutoProfileRule> rules, bool enabled);
    void FocusChanged(const FocusedApplication& app);
    void DwellElapsed();
    // The active profile changed by other means (a profile button of the mouse or the window, the
    // command line). A profile other than the one this switcher set is a manual choice: it stays
    // until the focus changes, and becomes the profile to come back to.
    void ProfileChanged(int profile);

    int ActiveProfile() const { return active_; }
    // The profile to come back to while a rule's profile is in use.
    std::optional<int> ProfileBefore() const { return before_; }

private:
    void startDwell();

    Hooks hooks_;
    std::vector<AutoProfileRule> rules_;
    bool enabled_ = false;
    std::optional<FocusedApplication> focused_;
    int active_;
    std::optional<int> before_;
    bool manual_ = false;
};

}  // namespace orn
