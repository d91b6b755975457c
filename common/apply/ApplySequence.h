// The apply: saves every profile and setting through the profile manager, hands the pointer
// settings to the desktop, and writes to the mouse every changed profile, the macros in use, the
// time and the active profile. The configuration window supplies what belongs to it as hooks.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/desktop/PointerSettings.h"
#include "common/device/TuiHIDData.h"
#include "common/records/Records.h"

namespace orn {

class TDM;

inline constexpr const char* kApplyWarningTitle = "Warning";
inline constexpr const char* kConnectMouseText = "Please connect your mouse device before apply new settings!";

struct ApplyHooks {
    // Let the window's pending events run once (timers, repaints, messages).
    std::function<void()> pump;
    // Pause; empty = sleep the thread.
    std::function<void(std::chrono::milliseconds)> sleep;
    // Binds every button's macro to its slot again, in all stored profiles, before anything is
    // saved; returns the message naming the buttons that lost their macro (empty when none),
    // which the apply shows as a warning and then goes on.
    std::function<std::string()> rebindMacros;
    // Save the macro database.
    std::function<void()> saveMacroDatabase;
    // The macros of the current macro set, in slot order.
    std::function<std::vector<TMACROKEYINFO>()> macroList;
    // The window clears its unsaved-changes flag.
    std::function<void()> clearUnsavedChanges;
    // The window starts its progress display.
    std::function<void()> startProgress;
    // `done` of `total` device steps are over (writes, the protocol's pauses, the read-back).
    std::function<void(int done, int total)> progress;
    // A warning dialog; title and text are untranslated (the window translates them).
    std::function<void(const std::string& title, const std::string& text)> showWarning;
    // Tell the monitor to reload (0x1B7B, wParam 1, lParam = profile index); waits until handled.
    std::function<void(int profileIndex)> notifyMonitor;
    // "Now" as a date-time for the time stamp; empty = the local clock.
    std::function<double()> now;
};

struct ApplyTarget {
    TDM& dm;
    TuiHIDData& hid;
    TPointerSettings pointer{};
    std::shared_ptr<DesktopSettingsSink> desktop;  // null: nothing is handed to the desktop
    // Read back every block written, after the last write, and compare it with the bytes sent.
    bool verify = true;
    int doubleClickTime = 0;  // milliseconds; 0: not handed to the desktop
};

enum class ApplyOutcome {
    Applied,
    MouseAbsent,  // warned, nothing sent
    MouseNotOpened,  // present, but this user may not open it (or it is busy): warned, nothing sent
    MouseBusy,    // another program held the mouse past the wait: warned (naming it), nothing saved or sent
    Refused,      // a value does not fit its device field: warned, nothing sent
    WritesFailed, // every report was sent, but the mouse refused some: see ApplyResult::failedReports
    Mismatch,     // every report was taken, but the mouse holds other bytes: see ApplyResult::mismatches
};

enum class ApplyVerification {
    NotRun,       // not asked for, or nothing was sent
    Verified,     // the mouse holds every block as sent
    NotVerified,  // a read was refused or timed out: see ApplyResult::unverifiedReason
    Differs,      // see ApplyResult::mismatches
};

struct [[nodiscard]] ApplyResult {
    ApplyOutcome outcome = ApplyOutcome::Applied;
    // WritesFailed: the reports the mouse refused, by name ("buttons of Profile2 (0x0190)"), in
    // sending order. Every report after a refused one was still sent.
    std::vector<std::string> failedReports;
    ApplyVerification verification = ApplyVerification::NotRun;
    // The blocks the mouse holds differently, one line each ("CPI levels of Profile2 (0x014F):
    // byte 0 is 00 on the mouse, 05 was sent"). Their profiles stay marked changed.
    std::vector<std::string> mismatches;
    // NotVerified: the block whose read failed and why.
    std::string unverifiedReason;

    // What the desktop took of the pointer settings and the double-click time, and what not.
    PointerOutcome pointer;

    int failedCount() const { return static_cast<int>(failedReports.size()); }
};

// The whole apply is one device transaction (DeviceTransaction): it first takes what other
// programs stored meanwhile (TDM::TakeStoredChanges), and a profile stays marked changed when
// another program stored a new version of it while it was being sent. The monitor is notified
// once the mouse is free again.
// Applied when the mouse took every report; WritesFailed when it refused some (the profiles stay
// marked changed, so the next apply writes them again); Mismatch when the read-back found a block
// the mouse holds differently (its profile stays marked too). A read-back that cannot read is no
// failure: the outcome stays Applied, the verification NotVerified. Errors of the storage layer
// propagate.
ApplyResult ApplyToDevice(ApplyTarget target, const ApplyHooks& hooks);

}  // namespace orn
