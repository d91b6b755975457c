// Input reports 7 and 8 as the monitor's handler takes them. Input: report ID, the report's bytes
// (at most 64), then bytes laid over the current profile's button functions.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>

#include "common/storage/FactoryDefaults.h"
#include "monitor/core/InputReportHandler.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::size_t n = std::min<std::size_t>(data[1], std::min<std::size_t>(64, size - 2));
    static auto profile = [] {
        auto p = std::make_unique<orn::TMouseProfileInfo>();
        orn::RestoreGameProfileDefaults(*p, 0, 46000.0);
        return p;
    }();
    auto current = std::make_unique<orn::TMouseProfileInfo>(*profile);
    const std::size_t rest = size - 2 - n;
    std::memcpy(&current->ConfigInfo.ButtonFuncInfo, data + 2 + n,
                std::min(rest, sizeof current->ConfigInfo.ButtonFuncInfo));
    const auto w = orn::recogniseInputReport(data[0], std::span(data + 2, n));
    (void)orn::actionForDeviceInput(w ? *w : static_cast<std::int64_t>(data[1]) - 3, *current);
    return 0;
}
