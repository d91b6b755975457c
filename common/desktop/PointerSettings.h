// The pointer settings the apply hands to the desktop of the session, or to a recording sink for
// tests. What reaches which desktop:
//   pointer speed  GNOME "speed" (1..20 onto -1..1); KDE (KWinPointerSink.h); Xfce and X: folded
//                  into the pointer multiplier (speed/10 times the acceleration level's multiplier)
//   acceleration   GNOME "accel-profile" (flat for 0, else adaptive); Xfce and X: threshold too
//   wheel lines    KDE only
//   double-click   GNOME "double-click"; KDE kdeglobals [KDE] DoubleClickInterval; Xfce
//                  xsettings /Net/DoubleClickTime; plain X keeps none
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/device/TuiThread.h"

namespace orn {

struct TPointerSettings {
    Integer PointerSpeed;  // 1..20
    Integer WheelLines;    // lines per wheel notch
    Integer Acceleration;  // 0..3
};
static_assert(sizeof(TPointerSettings) == 12);

// Threshold 1, threshold 2 and acceleration level for each Acceleration value 0..3.
using AccelerationPreset = std::array<int, 3>;
const AccelerationPreset* accelerationPreset(int acceleration);

// Each setter returns whether the desktop took the setting.
class DesktopSettingsSink {
public:
    virtual ~DesktopSettingsSink() = default;
    virtual bool setMouseAcceleration(const AccelerationPreset& preset) = 0;
    virtual bool setMouseSpeed(int speed) = 0;
    virtual bool setWheelScrollLines(int lines) = 0;
    virtual bool setDoubleClickTime(int) { return false; }
    // Before each hand-over: look the desktop's devices up again (a mouse plugged in since).
    virtual void refresh() {}
    // How the desktop is named in notes ("GNOME"); empty for stand-ins.
    virtual std::string desktopName() const { return {}; }
    // Why settings were not taken beyond the desktop lacking them ("KWin lists no pointer devices").
    virtual std::string limits() const { return {}; }
};

class RecordingSettingsSink : public DesktopSettingsSink {
public:
    bool setMouseAcceleration(const AccelerationPreset& p) override { return record("accel " + join(p)); }
    bool setMouseSpeed(int s) override { return record("speed " + std::to_string(s)); }
    bool setWheelScrollLines(int l) override { return record("wheel " + std::to_string(l)); }
    bool setDoubleClickTime(int ms) override { return record("double-click " + std::to_string(ms)); }
    std::string desktopName() const override { return name; }
    std::vector<std::string> calls;
    bool takes = true;  // what the setters answer
    std::string name;

private:
    bool record(std::string call) {
        calls.push_back(std::move(call));
        return takes;
    }
    static std::string join(const AccelerationPreset& p) {
        return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]);
    }
};

// What one hand-over of the pointer settings reached.
struct PointerOutcome {
    bool ran = false;                   // false: nothing was handed over, or it did not finish in time
    std::string desktop;                // "GNOME"; empty when no desktop of this session takes them
    std::vector<std::string> applied;   // "pointer speed 15", "double-click time 450 ms"
    std::vector<std::string> notTaken;  // "wheel lines 3"
    std::string limits;                 // DesktopSettingsSink::limits, or why no desktop takes them
};

// One line for people: "GNOME took pointer speed 15, acceleration off; it does not take wheel lines 3".
std::string DescribePointerOutcome(const PointerOutcome& o);

// The sink of this session's desktop (see PointerTargetChoice.h), chosen at its first setting, in
// the thread that applies: looking a desktop up may load GIO or ask the session bus.
std::shared_ptr<DesktopSettingsSink> systemDesktopSettingsSink();

// Where this session's pointer settings go, for doctor.
struct DesktopSettingsTarget {
    bool reachable = false;  // false: the settings are not written anywhere
    std::string name;        // "GNOME settings (org.gnome.desktop.peripherals.mouse)"
    std::string takes;       // "pointer speed, acceleration and double-click time"
    std::string lacks;       // "wheel lines (GNOME has no such setting)"
    std::string shortfall;   // what the desktop has but cannot be given now, and why
};
DesktopSettingsTarget desktopSettingsTarget();

// The method the apply runs in the worker thread: the three settings from the buffer's copy of
// a TPointerSettings. An Acceleration outside 0..3 leaves the acceleration unchanged (on plain X
// it then counts as 0, since X keeps speed and acceleration in one setting).
// A double-click time of 0 is not handed over. `done` hears the outcome in the worker.
struct DesktopPointerRequest {
    TPointerSettings pointer;
    Integer DoubleClickTime;  // milliseconds
};
TThreadCallFunction PointerSettingsMethod(std::shared_ptr<DesktopSettingsSink> sink,
                                          std::function<void(PointerOutcome)> done = {});
PointerOutcome ApplyPointerSettings(DesktopSettingsSink& sink, const TPointerSettings& s, int doubleClickTime = 0);

// The X server's pointer control for a speed 1..20 and an acceleration preset (null: none):
// {numerator, denominator, threshold} as XChangePointerControl takes them.
std::array<int, 3> xPointerControl(int speed, const AccelerationPreset* preset);

}  // namespace orn
