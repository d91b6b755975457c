#include "monitor/MonitorProfileWriter.h"

#include "common/device/DeviceProtocol.h"
#include "common/device/DeviceTransaction.h"
#include "common/storage/DMUnit.h"
#include "common/storage/ProfileIdValue.h"
#include "common/storage/ProfileSession.h"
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
        // Stored and sent as one device transaction: after an apply that runs now, never inside it.
        const DeviceTransaction transaction;
        if (!transaction.held()) return;  // the mouse and the store stay as they are
        dm_.TakeStoredChanges();
        SwitchStoredProfile(dm_, profile);
        // An absent mouse misses this; it gets the profile at the next apply.
        (void)WriteActiveProfileToDevice(device_, profile);
    } catch (const StorageError& e) {
        if (OnStorageError) OnStorageError(e);
    }
}

void MonitorProfileWriter::storeProfileId(int profile) {
    WriteProfileIDValue(dm_.Store(), static_cast<std::uint32_t>(profile));
}

}  // namespace orn

namespace orn {

void MonitorProfileWriter::storeMouseChoice(int profile) {
    if (!dm_.SwitchToProfile(profile)) return;
    dm_.SaveBackAllProfileSettingInfo();
    WriteProfileIDValue(dm_.Store(), static_cast<std::uint32_t>(profile));
}

}  // namespace orn
