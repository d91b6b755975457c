// The emulated mouse's model: its memory map and the commands it takes through feature reports.
// Not thread-safe; the server serialises access.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace orn {

class EmuMouse {
public:
    static constexpr std::uint16_t kVendor = 0x1209;  // pid.codes test IDs
    static constexpr std::uint16_t kProduct = 0x0001;
    static constexpr std::size_t kMemorySize = 0x10000;

    // Vendor collection FFA0:0001: feature reports 2..6 (16, 64, 1024, 2048, 4096 bytes with the
    // ID), input reports 7 and 8 (8 bytes with the ID).
    static std::span<const std::uint8_t> reportDescriptor();
    // Size, ID byte included, of feature report `id`; 0 for an unknown ID.
    static std::size_t featureReportSize(std::uint8_t id);

    // Returns 0 or an errno value, as the kernel would answer.
    int setFeature(std::span<const std::uint8_t> report);
    // `report` comes with the ID in byte 0 and the requested size; filled on success.
    int getFeature(std::span<std::uint8_t> report);

    // The input report for key bit k (0..23) and for a switch to profile p (0..4).
    static std::array<std::uint8_t, 8> keyReport(int k);
    std::array<std::uint8_t, 8> switchProfile(int p);

    const std::array<std::uint8_t, kMemorySize>& memory() const { return memory_; }
    int activeProfile() const { return activeProfile_; }
    const std::array<std::uint8_t, 5>& light() const { return light_; }
    int sensorLift() const { return lift_; }
    // Values of command 6 and parameter pairs of command 1, in arrival order.
    const std::vector<int>& updateStates() const { return updateStates_; }
    const std::vector<std::array<std::uint8_t, 2>>& profileCommands() const { return profileCommands_; }
    // From now on a write (command 2) to `address` is refused as a stalled transfer (EPIPE) and
    // leaves the memory as it was: a mouse that fails one report.
    void refuseWritesTo(std::uint16_t address) { refusedWrites_.push_back(address); }
    // From now on a write to `address` is taken without error but its bytes are not stored: the
    // memory keeps what it held, as a mouse whose write silently did nothing.
    void ignoreWritesTo(std::uint16_t address) { ignoredWrites_.push_back(address); }
    // From now on a read command (3) of `address` is refused as a stalled transfer (EPIPE).
    void refuseReadsFrom(std::uint16_t address) { refusedReads_.push_back(address); }

private:
    std::array<std::uint8_t, kMemorySize> memory_{};
    std::array<std::uint8_t, 7> lastHeader_{};
    std::uint16_t readAddress_ = 0;
    std::uint16_t readLength_ = 0;
    int activeProfile_ = 0;
    std::array<std::uint8_t, 5> light_{};
    int lift_ = 0;
    std::vector<int> updateStates_;
    std::vector<std::array<std::uint8_t, 2>> profileCommands_;
    std::vector<std::uint16_t> refusedWrites_;
    std::vector<std::uint16_t> ignoredWrites_;
    std::vector<std::uint16_t> refusedReads_;
};

}  // namespace orn
