/*
 * Tells from a presence test for the mouse's vendor collection whether the mouse is ready, absent,
 * refused to this user or unopenable, and formats the open failures for display.
 */
#include "common/device/MouseAccess.h"

#include <cerrno>
#include <cstring>
#include <memory>

#include "common/device/DeviceProtocol.h"

namespace orn {

// Presence wins; otherwise one permission error decides NotPermitted, and any error other than the
// vanished-device ones gives Unopenable: {ENOENT, EBUSY} gives Unopenable, {ENOENT} or no failures
// gives Absent.
MouseAccess ClassifyOpenFailures(bool present, const std::vector<TuiHIDData::OpenFailure>& failures) {
    if (present) return MouseAccess::Ready;
    bool unopenable = false;
    for (const auto& f : failures) {
        if (f.error == EACCES || f.error == EPERM) return MouseAccess::NotPermitted;
        // Gone between the listing and the opening (unplugged, an emulator that ended): absent.
        const bool gone = f.error == ENOENT || f.error == ENODEV || f.error == ENXIO || f.error == ECONNREFUSED;
        unopenable = unopenable || !gone;
    }
    return unopenable ? MouseAccess::Unopenable : MouseAccess::Absent;
}

MouseAccessReport CheckMouseAccess(TuiHIDData& hid) {
    // On the heap because the parameter carries a 64 KiB report buffer.
    auto param = std::make_unique<THIDDataParam>();
    param->UsageAndPage = MouseCollection();
    const bool present = hid.IsDeviceExist(*param);
    return {ClassifyOpenFailures(present, hid.LastOpenFailures()), hid.LastOpenFailures()};
}

std::string DescribeOpenFailures(const std::vector<TuiHIDData::OpenFailure>& failures) {
    std::string s;
    for (const auto& f : failures) s += f.path + ": " + std::strerror(f.error) + "\n";
    return s;
}

}  // namespace orn
