/*
 * Reads the installation ini once, at construction: two numbered id lists and the DEVICE section,
 * where any missing key falls back to the default given here.
 */
#include "common/device/TuiSTDCommand.h"

#include "common/storage/IniFile.h"
#include "common/storage/Paths.h"

namespace orn {

namespace {
// Reads id1, id2 and so on up to id101, stopping at the first empty value. A gap ends the list:
// id1, id2 and id4 give two entries.
std::vector<std::string> readIdList(const IniFile& ini, const char* section) {
    std::vector<std::string> out;
    for (int i = 1; i <= 101; ++i) {
        const std::string v = ini.readString(section, "id" + std::to_string(i), "");
        if (v.empty()) break;
        out.push_back(v);
    }
    return out;
}
}  // namespace

TuiSTDCommand::TuiSTDCommand(const std::filesystem::path& configIni) {
    const IniFile ini = IniFile::load(configIni.empty() ? installationFile("config.ini") : configIni);
    hidDeviceList_ = readIdList(ini, "devicelist");
    usbDeviceList_ = readIdList(ini, "usbdevicelist");
    TDriverInfo& d = driverInfo_;
    d.InfFileName = ini.readString("DEVICE", "InfFileName", "usbkbmf00001.inf");
    d.FileName = ini.readString("DEVICE", "FileName", "usbkbmf00001.sys");
    d.ServiceName = ini.readString("DEVICE", "ServiceName", "usbkbmf00001");
    d.ServiceNamex86 = ini.readString("DEVICE", "ServiceNamex86", "usbkbmf00001");
    d.ServiceNamex64 = ini.readString("DEVICE", "ServiceNamex64", "usbkbmf00001");
    d.DeviceName = ini.readString("DEVICE", "DeviceName", "usbkbmf00001");
    // Integer values are narrowed to int.
    d.WHQL = static_cast<int>(ini.readInteger("DEVICE", "WHQL", 0));
    d.X32WHQL = static_cast<int>(ini.readInteger("DEVICE", "X32WHQL", 0));
    d.UpperFilter = static_cast<int>(ini.readInteger("DEVICE", "UpperFilter", 0));
}

}  // namespace orn
