// The stored records read back from the registry store at start-up: the first byte chooses the
// value (five profiles, the settings group, all settings, the recorded macro), the rest is what
// the store holds; then a manager starts on the store, switches and encodes as the programs do.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>
#include <span>
#include <string>

#include "common/device/DeviceEncoders.h"
#include "common/storage/DMUnit.h"
#include "tests/fuzz/FuzzScratch.h"

namespace {

orn::TDMOptions options() {
    orn::TDMOptions o;
    o.configFile = orn::fuzz::scratch() / "config.ini";
    o.store = std::make_shared<orn::RegistryStore>(orn::fuzz::scratch() / "registry.sqlite3");
    o.documentsFolder = orn::fuzz::scratch() / "docs";
    o.systemLanguageId = "0409";
    o.now = [] { return 46000.5; };
    return o;
}

const char* const kValues[] = {"Profile1.gpf", "Profile2.gpf", "Profile3.gpf", "Profile4.gpf",
                               "Profile5.gpf", "ProfileSettingGroup.pfd", "allsettings.pfd", "RecordRPROFILE.pfd"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const orn::TDMOptions o = [] {
        std::ofstream(orn::fuzz::scratch() / "config.ini") << "[options]\n";
        return options();
    }();
    static const std::string key = [] { return orn::TDM(o).FOptionsFromConfigFile.ProfileRegFolder; }();
    if (size < 1) return 0;
    const char* value = kValues[data[0] % std::size(kValues)];
    o.store->writeBinary(key, value, std::span(data + 1, size - 1));
    orn::TDM dm(o);
    auto p = std::make_unique<orn::TMouseProfileInfo>();
    for (int s = 0; s < orn::kProfileSlots; ++s) dm.ReadProfileInfo(*p, s);
    (void)dm.GetAllProfilesMacroIndexList();
    dm.SwitchToProfileGroup(1 - dm.FProfileGroupIndex);
    dm.SwitchToProfile((dm.FProfileIndex + 1) % orn::kProfileSlots);
    try {
        *p = dm.FCurrentProfileInfo;
        orn::PrepareButtonBlockCopy(*p);
        (void)orn::EncodeButtonBlock(*p);
        (void)orn::EncodeCPIBlock(*p);
    } catch (const orn::DeviceValueError&) {
    }
    o.store->deleteValue(key, value);  // the next input starts from the factory records
    return 0;
}
