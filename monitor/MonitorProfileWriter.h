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
    // The profile the mouse's button chose: "ProfileID" for outside readers.
    void storeProfileId(int profile);

    std::function<void(const std::exception&)> OnStorageError;

private:
    TDM& dm_;
    TuiHIDData& device_;
    LocalEndpoint& endpoint_;
};

}  // namespace orn
