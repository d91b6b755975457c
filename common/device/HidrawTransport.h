// hidraw nodes through libudev; feature reports by ioctl, output by write, input by read.
#pragma once

#include "common/device/HidTransport.h"

namespace orn {

class HidrawTransport : public HidTransport {
public:
    std::vector<HidInterfaceInfo> enumerate() override;
    std::unique_ptr<HidConnection> open(const std::string& path, int& error) override;
};

}  // namespace orn
