// The macro database file: loaded, every set opened, its macros listed, edited and encoded for
// the mouse.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "common/device/DeviceEncoders.h"
#include "common/storage/StorageError.h"
#include "macros/uiMacroSetClass.h"
#include "tests/fuzz/FuzzScratch.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto file = orn::fuzz::scratch() / "MacroSet.MSDB";
    orn::fuzz::writeBytes(file, data, size);
    orn::TuiMacroSetClass sets;
    try {
        // A file the loader refuses ends this input through StorageError. Any other exception type
        // is left to reach the fuzzer as a crash.
        sets.LoadMacrosetDB(file);
    } catch (const orn::StorageError&) {
        return 0;  // refused with the file's name
    }
    for (int i = 0; i < sets.GetMacroSetCount(); ++i) {
        // Each set is switched to before its list is read, and the same set is saved back at the
        // end of the iteration.
        sets.SwitchToMacroSet(i);
        (void)sets.GetMacroListNamesByMacroSetIndex(i);
        const auto& list = sets.CurrentMacroKeyInfoList();
        auto device = std::make_unique<orn::TMACROKEYINFOLIST>();
        // The device list has room for kMacroSlots entries, so a longer set is cut to its first
        // kMacroSlots macros, and the count says how many were copied.
        const std::size_t n = std::min<std::size_t>(list.size(), orn::kMacroSlots);
        std::copy_n(list.begin(), n, device->MacroInfos);
        device->nMacroInfoCount = static_cast<orn::Word>(n);
        // DeviceValueError is swallowed so the loop still reaches the save-back and the remaining
        // sets.
        try {
            (void)orn::EncodeMacroImages(*device);
        } catch (const orn::DeviceValueError&) {
        }
        sets.SaveBackCurrentMacroClassDataToCurrentMacroList();
    }
    return 0;
}
