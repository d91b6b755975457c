// A ".macro" file: loaded, its actions rebuilt for editing, its file name derived and the macro
// encoded for the mouse.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "common/device/DeviceEncoders.h"
#include "common/records/WideText.h"
#include "macros/MacroFiles.h"
#include "macros/uiMacroClass.h"
#include "tests/fuzz/FuzzScratch.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto file = orn::fuzz::scratch() / "one.macro";
    orn::fuzz::writeBytes(file, data, size);
    orn::TuiMacroClass macro;
    const orn::TMACROKEYINFO rec = macro.LoadMacroFromFile(file);
    macro.SetMacroKeyInfoList(std::vector<orn::TMACROKEYINFO>{rec});
    macro.RebuildCurrentMacroAction();
    macro.CheckAllErrors();
    (void)orn::macroFileName(orn::wideText(rec.szMacroName));
    auto device = std::make_unique<orn::TMACROKEYINFOLIST>();
    device->MacroInfos[0] = rec;
    device->nMacroInfoCount = 1;
    try {
        (void)orn::EncodeMacroImages(*device);
    } catch (const orn::DeviceValueError&) {
    }
    return 0;
}
