// What the configuration window's pages share: the profile manager, the mouse, the two flags,
// the pointer settings handed to the desktop by every apply, and the working copy of the light.
#pragma once

#include "common/desktop/PointerSettings.h"
#include "common/device/TuiHIDData.h"
#include "common/records/Records.h"
#include "common/storage/DMUnit.h"

namespace orn {

struct CfgWindowState {
    CfgWindowState(TDM& dm, TuiHIDData& hid) : dm(dm), hid(hid) {}

    TDM& dm;
    TuiHIDData& hid;
    bool unsavedChanges = false;
    TPointerSettings pointer{};
    TLEDCONFIG led{};

    TMOUSECONFIGINFO& config() { return dm.FCurrentProfileInfo.ConfigInfo; }

    // Pointer settings and light working copy from the current profile.
    void LoadFromCurrentProfile() {
        const TMOUSECONFIGINFO& c = config();
        pointer.PointerSpeed = c.PointerSpeed;
        pointer.WheelLines = c.VWheelSpeed;
        pointer.Acceleration = c.PointerAcceleration;
        led = c.LEDConfig;
    }
    // Every edit: written into the current profile (which marks it changed) and remembered.
    void Edited() {
        dm.SaveBackToCurrentProfileInfo();
        unsavedChanges = true;
    }
};

}  // namespace orn
