// The driver command component, as far as this system uses it: it reads its sections of the
// installation file. There is no filter driver on Linux, so nothing else of it is built.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace orn {

struct TDriverInfo {
    std::string InfFileName;
    std::string FileName;
    std::string ServiceName;
    std::string ServiceNamex86;
    std::string ServiceNamex64;
    std::string DeviceName;
    int WHQL = 0;
    int X32WHQL = 0;
    int UpperFilter = 0;
};

class TuiSTDCommand {
public:
    explicit TuiSTDCommand(const std::filesystem::path& configIni = {});  // empty: beside the program

    const std::vector<std::string>& HidDeviceList() const { return hidDeviceList_; }
    const std::vector<std::string>& UsbDeviceList() const { return usbDeviceList_; }
    const TDriverInfo& DriverInfo() const { return driverInfo_; }
    // "\\.\" + DeviceName.
    std::string DevicePath() const { return "\\\\.\\" + driverInfo_.DeviceName; }

private:
    std::vector<std::string> hidDeviceList_;
    std::vector<std::string> usbDeviceList_;
    TDriverInfo driverInfo_;
};

}  // namespace orn
