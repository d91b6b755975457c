// The pointer settings the apply hands to the desktop, and where they go: GNOME's settings where
// its schema is installed, the X server's pointer control where a display is open, or a
// recording sink for tests.
#pragma once

#include <array>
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

class DesktopSettingsSink {
public:
    virtual ~DesktopSettingsSink() = default;
    virtual void setMouseAcceleration(const AccelerationPreset& preset) = 0;
    virtual void setMouseSpeed(int speed) = 0;
    virtual void setWheelScrollLines(int lines) = 0;
};

class RecordingSettingsSink : public DesktopSettingsSink {
public:
    void setMouseAcceleration(const AccelerationPreset& p) override { calls.push_back("accel " + join(p)); }
    void setMouseSpeed(int s) override { calls.push_back("speed " + std::to_string(s)); }
    void setWheelScrollLines(int l) override { calls.push_back("wheel " + std::to_string(l)); }
    std::vector<std::string> calls;

private:
    static std::string join(const AccelerationPreset& p) {
        return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]);
    }
};

// GNOME settings (org.gnome.desktop.peripherals.mouse) and the X server's pointer control,
// each where available; what the running desktop does not have is left alone.
std::shared_ptr<DesktopSettingsSink> systemDesktopSettingsSink();

// The method the apply runs in the worker thread: the three settings from the buffer's copy of
// a TPointerSettings. An Acceleration outside 0..3 leaves the acceleration unchanged.
TThreadCallFunction PointerSettingsMethod(std::shared_ptr<DesktopSettingsSink> sink);
void ApplyPointerSettings(DesktopSettingsSink& sink, const TPointerSettings& s);

}  // namespace orn
