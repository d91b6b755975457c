// Profile file import: a file loaded into the current profile, then read back, switched to and
// encoded for the mouse as an apply would.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>

#include "common/device/DeviceEncoders.h"
#include "common/storage/DMUnit.h"
#include "common/storage/ProfileFiles.h"
#include "tests/fuzz/FuzzScratch.h"

namespace {

orn::TDM& manager() {
    static std::unique_ptr<orn::TDM> dm = [] {
        std::ofstream(orn::fuzz::scratch() / "config.ini") << "[options]\n";
        orn::TDMOptions o;
        o.configFile = orn::fuzz::scratch() / "config.ini";
        o.registryFile = orn::fuzz::scratch() / "registry.sqlite3";
        o.documentsFolder = orn::fuzz::scratch() / "docs";
        o.systemLanguageId = "0409";
        o.now = [] { return 46000.5; };
        return std::make_unique<orn::TDM>(o);
    }();
    return *dm;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    orn::TDM& dm = manager();
    const auto file = orn::fuzz::scratch() / "import.gpf";
    orn::fuzz::writeBytes(file, data, size);
    if (orn::LoadProfileFileFromPath(dm, file) != orn::kProfileFileLoaded) return 0;
    auto p = std::make_unique<orn::TMouseProfileInfo>();
    dm.ReadProfileInfo(*p, dm.FProfileIndex);
    (void)dm.GetAllProfilesMacroIndexList();
    dm.SwitchToProfile((dm.FProfileIndex + 1) % orn::kProfileSlots);
    dm.SwitchToProfile((dm.FProfileIndex + orn::kProfileSlots - 1) % orn::kProfileSlots);
    try {
        orn::PrepareButtonBlockCopy(*p);
        (void)orn::EncodeButtonBlock(*p);
        (void)orn::EncodeCPIBlock(*p);
        (void)orn::EncodeMacroImages(p->MacroKeyInfoList);
    } catch (const orn::DeviceValueError&) {
        // refused with a message, as the apply does
    }
    return 0;
}
