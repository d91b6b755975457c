#include "monitor/MonitorProfileWriter.h"

#include "common/device/DeviceProtocol.h"
#include "common/storage/DMUnit.h"
#include "common/storage/ProfileIdValue.h"
#include "common/storage/StorageError.h"
#include "common/ui/messaging/LocalEndpoint.h"
#include "common/ui/messaging/WindowMessages.h"

namespace orn {

// The configuration window writes the mouse and sends 0x1B7B back.
void MonitorProfileWriter::switchTo(int profile) {
    try {
        if (const auto cfg = findWindow(kConfigClass, "")) {
            endpoint_.send(*cfg, {kMsgMouseProfileSwitched, profile, 0});
            return;
        }
        dm_.SwitchToProfile(profile);
        dm_.SaveBackAllProfileSettingInfo();
        // An absent mouse misses this; it gets the profile at the next apply.
        (void)WriteActiveProfileToDevice(device_, profile);
        WriteProfileIDValue(dm_.Store(), static_cast<std::uint32_t>(profile));
    } catch (const StorageError& e) {
        if (OnStorageError) OnStorageError(e);
    }
}

void MonitorProfileWriter::storeProfileId(int profile) {
    WriteProfileIDValue(dm_.Store(), static_cast<std::uint32_t>(profile));
}

}  // namespace orn
