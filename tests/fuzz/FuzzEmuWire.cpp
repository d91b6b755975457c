// The emulated mouse's wire: a run of request frames (u16 length, then the frame) answered by one
// emulated mouse, as a client's requests are. Dump requests (which write a file the client
// names) are left out.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "common/device/EmuWire.h"
#include "common/device/emu/EmuServer.h"
#include "tests/fuzz/FuzzScratch.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static orn::EmuServer server([] {
        orn::EmuServer::Options o;
        o.folder = orn::fuzz::scratch();
        return o;
    }());
    std::span<const std::uint8_t> in(data, size);
    while (in.size() >= 2) {
        const std::size_t n = std::min<std::size_t>(in[0] | in[1] << 8, in.size() - 2);
        const auto frame = in.subspan(2, n);
        in = in.subspan(2 + n);
        if (frame.size() > orn::emuwire::kMaxFrame) continue;
        if (!frame.empty() && frame[0] == orn::emuwire::kDump) continue;
        (void)server.answer(frame);
    }
    return 0;
}
