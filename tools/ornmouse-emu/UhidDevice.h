// The emulated mouse as a real kernel HID device through /dev/uhid: the kernel's feature
// requests are answered from the emulator's model, and its input reports go out as input events.
#pragma once

#include <cstdint>
#include <span>

#include "common/device/emu/EmuServer.h"

namespace orn {

class UhidDevice {
public:
    static bool available();
    // Opens /dev/uhid and creates the device; throws std::runtime_error on failure.
    UhidDevice();
    ~UhidDevice();  // destroys the device
    UhidDevice(const UhidDevice&) = delete;
    UhidDevice& operator=(const UhidDevice&) = delete;

    int fd() const { return fd_; }
    // Answers what the kernel sent; call when fd() is readable.
    void serve(EmuServer& server);
    // Sends an input report (byte 0 = ID).
    void sendInput(std::span<const std::uint8_t> report);

private:
    int fd_ = -1;
};

}  // namespace orn
