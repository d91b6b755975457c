// What the configuration window's pages share: the profile manager, the way to the mouse, the two
// flags, the pointer settings handed to the desktop by every apply, and the working copy of the
// light.
#pragma once

#include <functional>
#include <string>

#include "common/desktop/PointerSettings.h"
#include "common/device/TuiHIDData.h"
#include "common/records/Records.h"
#include "common/storage/DMUnit.h"

namespace orn {

struct CfgWindowState {
    // Sends a write to the mouse on the window's device worker, never on the window's thread; the
    // call gets the mouse and returns the error code. A newer write of the same kind replaces one
    // not yet sent, and a write that fails is sent again once the mouse answers.
    using DeviceWrite = std::function<void(const std::string& kind, std::function<Cardinal(TuiHIDData&)> write)>;

    CfgWindowState(TDM& dm, DeviceWrite deviceWrite) : dm(dm), deviceWrite(std::move(deviceWrite)) {}

    TDM& dm;
    DeviceWrite deviceWrite;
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
