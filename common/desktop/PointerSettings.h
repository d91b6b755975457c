// The pointer settings the apply hands to the desktop, and where they go: GNOME's settings where
// its schema is installed, the X server's pointer control where a display is open, or a
// recording sink for tests; KDE Plasma's KWin (KWinPointerSink.h). What reaches which desktop:
//   pointer speed  GNOME "speed" (1..20 onto -1..1); X: folded into the pointer multiplier
//                  (X has no speed of its own: speed/10 times the acceleration level's multiplier)
//   acceleration   GNOME "accel-profile" (flat for 0, else adaptive); X: threshold and multiplier
//   wheel lines    neither GNOME nor X has such a setting: reported as not applied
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
    // How the desktop is named in notes ("GNOME"); empty for stand-ins.
    virtual std::string desktopName() const { return {}; }
};

class RecordingSettingsSink : public DesktopSettingsSink {
public:
    bool setMouseAcceleration(const AccelerationPreset& p) override { return record("accel " + join(p)); }
    bool setMouseSpeed(int s) override { return record("speed " + std::to_string(s)); }
    bool setWheelScrollLines(int l) override { return record("wheel " + std::to_string(l)); }
    std::vector<std::string> calls;
    bool takes = true;  // what the setters answer

private:
    bool record(std::string call) {
        calls.push_back(std::move(call));
        return takes;
    }
    static std::string join(const AccelerationPreset& p) {
        return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]);
    }
};

// Told, in the thread that applies, of a setting that no desktop took.
using PointerSettingsNote = std::function<void(const std::string& text)>;

// GNOME settings (org.gnome.desktop.peripherals.mouse) and the X server's pointer control,
// each where available. A setting that none of them takes goes to `note` (empty: a line on
// stderr) instead of being dropped silently.
std::shared_ptr<DesktopSettingsSink> systemDesktopSettingsSink(PointerSettingsNote note = {});

// Where systemDesktopSettingsSink would send the settings now, and what each target takes.
struct DesktopSettingsTarget {
    std::string name;   // "GNOME settings (org.gnome.desktop.peripherals.mouse)"
    std::string takes;  // "pointer speed, acceleration"
};
std::vector<DesktopSettingsTarget> desktopSettingsTargets();

// The method the apply runs in the worker thread: the three settings from the buffer's copy of
// a TPointerSettings. An Acceleration outside 0..3 leaves the acceleration unchanged (on plain X
// it then counts as 0, since X keeps speed and acceleration in one setting).
TThreadCallFunction PointerSettingsMethod(std::shared_ptr<DesktopSettingsSink> sink);
void ApplyPointerSettings(DesktopSettingsSink& sink, const TPointerSettings& s);

// The X server's pointer control for a speed 1..20 and an acceleration preset (null: none):
// {numerator, denominator, threshold} as XChangePointerControl takes them.
std::array<int, 3> xPointerControl(int speed, const AccelerationPreset* preset);

}  // namespace orn
