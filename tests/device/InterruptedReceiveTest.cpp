// A signal that interrupts the wait for the emulated mouse's answer. recv is replaced in this
// test program so that the next call fails with EINTR, as a signal arriving then makes it fail.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/socket.h>

#include <cerrno>

#include "TestSupport.h"
#include "common/device/DeviceProtocol.h"

namespace {
// Only the test's own thread is interrupted, not the emulator's serving thread.
thread_local int gInterrupts = 0;
}

extern "C" ssize_t recv(int fd, void* buf, size_t len, int flags) {
    using Recv = ssize_t (*)(int, void*, size_t, int);
    static const auto real = reinterpret_cast<Recv>(::dlsym(RTLD_NEXT, "recv"));
    if (gInterrupts > 0) {
        --gInterrupts;
        errno = EINTR;
        return -1;
    }
    return real(fd, buf, len, flags);
}

namespace orn {
namespace {

class InterruptedReceive : public test::EmuFixture {};

TEST_F(InterruptedReceive, IsRetriedNotTakenForAnEmptyAnswer) {
    EmuServer& mouse = startMouse();
    TuiHIDData& h = makeHid();
    mouse.withMouse([](EmuMouse& m) { return m.switchProfile(1); });
    const std::vector<Byte> cpi = {5, 3};
    ASSERT_EQ(WriteDeviceBlock(h, cpi, devmem::cpiBlock(1)), 0u);
    int index = -1;
    gInterrupts = 1;
    EXPECT_EQ(ReadActiveCPIIndex(h, index), 0u);
    EXPECT_EQ(gInterrupts, 0);
    EXPECT_EQ(index, 3);
    // The answer to a feature request is waited for again, not taken as empty.
    for (int round = 0; round < 3; ++round) {
        gInterrupts = 1;
        auto p = std::make_unique<THIDDataParam>();
        p->UsageAndPage = kVendorCollection;
        p->Data.ReportID() = 2;
        p->Data.DATASIZE = 16;
        EXPECT_EQ(h.HidFindAndGetFeatureReport(*p), 0u);
        // The answer echoes the last command: the read of the CPI block at 0x014F.
        EXPECT_EQ(p->Data.Bytes[1], 0x03);
        EXPECT_EQ(p->Data.Bytes[2], 0x4F);
        EXPECT_EQ(p->Data.Bytes[3], 0x01);
    }
}

}  // namespace
}  // namespace orn
