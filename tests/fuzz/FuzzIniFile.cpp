// config.ini: the reader and the options taken from it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/storage/ConfigOptions.h"
#include "common/storage/IniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const orn::IniFile ini = orn::IniFile::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    (void)orn::ReadOptionsFromConfigFile(ini);
    // Each key listed in IncludeHIDDeviceList is read again as an integer under [options] with
    // default 0, so keys taken from the input reach readInteger, not just the fixed names.
    for (const auto& [k, v] : ini.sectionValues("IncludeHIDDeviceList")) (void)ini.readInteger("options", k, 0);
    (void)ini.readInteger("DEVICE", "WHQL", 0);
    return 0;
}
