#include "common/device/emu/EmuMouse.h"

#include <algorithm>
#include <cerrno>

namespace orn {

namespace {
// clang-format off
constexpr std::uint8_t kDescriptor[] = {
    0x06, 0xA0, 0xFF,        // Usage Page (0xFFA0)
    0x09, 0x01,              // Usage (1)
    0xA1, 0x01,              // Collection (Application)
    0x15, 0x00,              //   Logical Minimum (0)
    0x26, 0xFF, 0x00,        //   Logical Maximum (255)
    0x75, 0x08,              //   Report Size (8)
    0x85, 0x02, 0x95, 0x0F, 0x09, 0x01, 0xB1, 0x02,        // Feature 2: 15 bytes
    0x85, 0x03, 0x95, 0x3F, 0x09, 0x01, 0xB1, 0x02,        // Feature 3: 63 bytes
    0x85, 0x04, 0x96, 0xFF, 0x03, 0x09, 0x01, 0xB1, 0x02,  // Feature 4: 1023 bytes
    0x85, 0x05, 0x96, 0xFF, 0x07, 0x09, 0x01, 0xB1, 0x02,  // Feature 5: 2047 bytes
    0x85, 0x06, 0x96, 0xFF, 0x0F, 0x09, 0x01, 0xB1, 0x02,  // Feature 6: 4095 bytes
    0x85, 0x07, 0x95, 0x07, 0x09, 0x01, 0x81, 0x02,        // Input 7: 7 bytes
    0x85, 0x08, 0x95, 0x07, 0x09, 0x01, 0x81, 0x02,        // Input 8: 7 bytes
    0xC0,                    // End Collection
};
// clang-format on
constexpr int kActiveProfileAddress = 0x0043;
}  // namespace

std::span<const std::uint8_t> EmuMouse::reportDescriptor() { return kDescriptor; }

std::size_t EmuMouse::featureReportSize(std::uint8_t id) {
    switch (id) {
        case 2: return 16;
        case 3: return 64;
        case 4: return 1024;
        case 5: return 2048;
        case 6: return 4096;
        default: return 0;
    }
}

int EmuMouse::setFeature(std::span<const std::uint8_t> r) {
    if (r.empty()) return EINVAL;
    const std::size_t size = featureReportSize(r[0]);
    if (size == 0 || r.size() > size) return EINVAL;
    std::array<std::uint8_t, 4096> full{};
    std::copy(r.begin(), r.end(), full.begin());
    std::copy_n(full.begin() + 1, 7, lastHeader_.begin());
    const std::uint8_t command = full[1];
    const unsigned p1 = full[2], p2 = full[3], p3 = full[4], p4 = full[5], p5 = full[6];
    switch (command) {
        case 1:
            profileCommands_.push_back({static_cast<std::uint8_t>(p1), static_cast<std::uint8_t>(p2)});
            // The mouse takes the active profile that was written to its memory.
            if (memory_[kActiveProfileAddress] <= 4) activeProfile_ = memory_[kActiveProfileAddress];
            break;
        case 2: {
            const unsigned address = p1 | p2 << 8;
            const unsigned length = p3 | p4 << 8;
            if (std::find(refusedWrites_.begin(), refusedWrites_.end(), address) != refusedWrites_.end())
                return EPIPE;
            if (std::find(ignoredWrites_.begin(), ignoredWrites_.end(), address) != ignoredWrites_.end()) break;
            const std::size_t n = std::min<std::size_t>({length, size - 8, kMemorySize - address});
            std::copy_n(full.begin() + 8, n, memory_.begin() + address);
            break;
        }
        case 3:
            if (std::find(refusedReads_.begin(), refusedReads_.end(), p1 | p2 << 8) != refusedReads_.end())
                return EPIPE;
            readAddress_ = static_cast<std::uint16_t>(p1 | p2 << 8);
            readLength_ = static_cast<std::uint16_t>(p3 | p4 << 8);
            break;
        case 4: light_ = {static_cast<std::uint8_t>(p1), static_cast<std::uint8_t>(p2), static_cast<std::uint8_t>(p3),
                          static_cast<std::uint8_t>(p4), static_cast<std::uint8_t>(p5)};
            break;
        case 5: lift_ = static_cast<int>(p1); break;
        case 6: updateStates_.push_back(static_cast<int>(p1)); break;
        default: return EPROTO;
    }
    return 0;
}

int EmuMouse::getFeature(std::span<std::uint8_t> r) {
    if (r.empty()) return EINVAL;
    const std::size_t size = featureReportSize(r[0]);
    if (size == 0 || r.size() > size) return EINVAL;
    std::fill(r.begin() + 1, r.end(), 0);
    std::copy_n(lastHeader_.begin(), std::min<std::size_t>(7, r.size() - 1), r.begin() + 1);
    if (r.size() > 8) {
        const std::size_t n = std::min<std::size_t>({readLength_, r.size() - 8, kMemorySize - readAddress_});
        std::copy_n(memory_.begin() + readAddress_, n, r.begin() + 8);
    }
    return 0;
}

std::array<std::uint8_t, 8> EmuMouse::keyReport(int k) {
    const std::uint32_t bit = (k >= 0 && k < 24) ? 1u << k : 0;
    return {7, static_cast<std::uint8_t>(bit), static_cast<std::uint8_t>(bit >> 8), static_cast<std::uint8_t>(bit >> 16),
            0, 0, 0, 0};
}

std::array<std::uint8_t, 8> EmuMouse::switchProfile(int p) {
    memory_[kActiveProfileAddress] = static_cast<std::uint8_t>(p);
    activeProfile_ = p;
    return {8, 1, static_cast<std::uint8_t>(p), 0, 0, 0, 0, 0};
}

}  // namespace orn
