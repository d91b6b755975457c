// hidraw nodes through libudev; feature reports by ioctl, output by write, input by read.
#pragma once

#include "common/device/HidTransport.h"

struct udev;

namespace orn {

class HidrawTransport : public HidTransport {
public:
    HidrawTransport();
    ~HidrawTransport() override;
    HidrawTransport(const HidrawTransport&) = delete;
    HidrawTransport& operator=(const HidrawTransport&) = delete;

    std::vector<HidInterfaceInfo> enumerate() override;
    std::unique_ptr<HidConnection> open(const std::string& path, int& error) override;

private:
    ::udev* udev_;
};

}  // namespace orn
