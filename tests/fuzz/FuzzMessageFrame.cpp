// Message frames of the local channel: whatever decodes encodes back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

#include "common/ui/messaging/MessageFrame.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto f = orn::decodeFrame(std::span(data, size));
    if (f) {
        const auto bytes = orn::encodeFrame(*f);
        if (size != bytes.size() || std::memcmp(bytes.data(), data, size) != 0) std::abort();
    }
    return 0;
}
