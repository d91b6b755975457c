// The mouse's command layer over feature reports of its vendor collection, and the routines that
// write a profile, a CPI block, a value, the light and the sensor lift. Each returns the error
// code of the last feature-report call (0 = success), or the writes the mouse refused; neither
// may be dropped unread.
#pragma once

#include <array>
#include <chrono>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "common/device/DeviceEncoders.h"
#include "common/device/TuiHIDData.h"
#include "common/records/DeviceVocabulary.h"

namespace orn {

// Device memory map.
namespace devmem {
constexpr Word kTime = kAreaTime.base;
constexpr Word kActiveProfile = kAreaActiveProfile.base;
constexpr Word reportRate(int p) { return kAreaReportRate.at(p); }
constexpr Word cpiBlock(int p) { return kAreaCPIBlock.at(p); }
constexpr Word buttonBlock(int p) { return kAreaButtonBlock.at(p); }
constexpr Word ledBlock(int p) { return kAreaLEDBlock.at(p); }
constexpr Word macroImage(int m) { return kAreaMacroImage.at(m); }
}  // namespace devmem

// The vendor collection the profile manager set for the process (the mouse's own pair before
// any manager was created).
USAGE_AND_PAGE MouseCollection();

// What the profile writers do between writes: let the owner's pending events run, and pause.
struct DevicePacing {
    std::function<void()> pump;                              // may be empty
    std::function<void(std::chrono::milliseconds)> sleep;    // empty: sleep the thread
    void doPump() const { if (pump) pump(); }
    void doSleep(std::chrono::milliseconds d) const;
};

// Report ID and size (ID byte included) for a command of total length n = payload + 8.
struct ReportChoice {
    Byte id;
    std::size_t size;
};
ReportChoice ChooseFeatureReport(std::size_t n);
// The feature report for a header and payload: ID, header bytes 0..6, payload, zeros.
std::vector<Byte> BuildCommandReport(const std::array<Byte, 8>& header, std::span<const Byte> payload);
std::array<Byte, 8> MakeHeader(Byte command, Byte p1 = 0, Byte p2 = 0, Byte p3 = 0, Byte p4 = 0, Byte p5 = 0);
std::array<Byte, 8> MakeMemoryHeader(Byte command, Word address, Word length);

[[nodiscard]] Cardinal SendDeviceCommand(TuiHIDData& hid, const std::array<Byte, 8>& header, std::span<const Byte> payload = {});
[[nodiscard]] Cardinal WriteDeviceBlock(TuiHIDData& hid, std::span<const Byte> data, Word address);
[[nodiscard]] Cardinal ReadDeviceBlock(TuiHIDData& hid, std::span<Byte> destination, Word address);
[[nodiscard]] Cardinal WriteDeviceByte(TuiHIDData& hid, Byte value, Word address);
[[nodiscard]] Cardinal SetDeviceLED(TuiHIDData& hid, const TLEDCONFIG& led);
[[nodiscard]] Cardinal SetDeviceSensorLift(TuiHIDData& hid, Byte lift);
[[nodiscard]] Cardinal SendProfileCommand(TuiHIDData& hid, Byte p1, Byte p2);
[[nodiscard]] Cardinal SendUpdateStateCommand(TuiHIDData& hid, Byte value);
// The active profile's current CPI level; `index` is left unchanged on failure.
[[nodiscard]] Cardinal ReadActiveCPIIndex(TuiHIDData& hid, int& index);
// The same with the profile slot the mouse has active, both read in one transaction.
[[nodiscard]] Cardinal ReadActiveCPILevel(TuiHIDData& hid, int& slot, int& index);

// The reports of a sequence that the mouse refused, by name ("buttons of Profile2 (0x0190)"), in
// sending order. A sequence goes on past a refused report, so the rest of the mouse is updated.
struct [[nodiscard]] FailedWrites {
    std::vector<std::string> names;

    // Records `name` when `error` is not 0.
    void note(Cardinal error, std::string name) {
        if (error != 0) names.push_back(std::move(name));
    }
    void add(const FailedWrites& more) { names.insert(names.end(), more.names.begin(), more.names.end()); }
    bool empty() const { return names.empty(); }
};

// "Profile2" for slot 1, and the report names of the memory blocks as FailedWrites holds them.
std::string ProfileSlotName(int index);
std::string DeviceBlockName(const std::string& what, Word address);

// Encodes everything first (DeviceValueError before any write), then writes the button, LED and
// CPI blocks of profile slot `index`, every one of them even when an earlier one is refused.
FailedWrites WriteProfileToDevice(TuiHIDData& hid, const TMouseProfileInfo& profile, int index, const DevicePacing& pacing);
FailedWrites WriteCPIBlockToDevice(TuiHIDData& hid, const TMouseProfileInfo& profile, int index, const DevicePacing& pacing);
// Writes the active profile byte and tells the mouse, as a profile switch does.
FailedWrites WriteActiveProfileToDevice(TuiHIDData& hid, int index);

}  // namespace orn
