// The monitor's device and store writes for a profile it chose itself (automatic profiles): as a
// profile button does, through the configuration window when it is open, else here.
#pragma once

#include <exception>
#include <functional>

namespace orn {

class TDM;
class TuiHIDData;
class LocalEndpoint;

class MonitorProfileWriter {
public:
    MonitorProfileWriter(TDM& dm, TuiHIDData& device, LocalEndpoint& endpoint)
        : dm_(dm), device_(device), endpoint_(endpoint) {}

    void switchTo(int profile);
    // "ProfileID" for outside readers (a profile another program chose and stored).
    void storeProfileId(int profile);
    // The profile the mouse's button chose: stored as the current profile, as an automatic
    // switch stores it, and as "ProfileID"; the mouse, which chose it, is not written.
    void storeMouseChoice(int profile);

    std::function<void(const std::exception&)> OnStorageError;

private:
    TDM& dm_;
    TuiHIDData& device_;
    LocalEndpoint& endpoint_;
};

}  // namespace orn
