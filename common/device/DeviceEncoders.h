// Pure encoders of the blocks the mouse stores. They refuse a value that does not fit its device
// field (DeviceValueError naming the field) and never write past a block.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "common/records/Records.h"

namespace orn {

class DeviceValueError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

constexpr std::size_t kCPIBlockSize = 42;
constexpr std::size_t kButtonBlockSize = 65;
constexpr std::size_t kLEDBlockSize = 6;
constexpr std::size_t kMacroImageSize = 180;
constexpr int kMacroSlots = 30;
constexpr int kMacroActionsOnDevice = 59;
// Button slots of the block that carry the profile's own buttons (slot 9 is always Profile Switch).
constexpr int kDeviceButtonSlots = 9;
// Device slot i holds profile entry kButtonOrder[i] - 1 (the order is its own inverse).
constexpr int kButtonOrder[kDeviceButtonSlots] = {1, 2, 3, 4, 6, 5, 7, 9, 8};

using CPIBlock = std::array<Byte, kCPIBlockSize>;
using ButtonBlock = std::array<Byte, kButtonBlockSize>;
using LEDBlock = std::array<Byte, kLEDBlockSize>;
using ButtonRecord = std::array<Byte, 4>;

struct MacroImages {
    std::array<std::array<Byte, kMacroImageSize>, kMacroSlots> images{};
    std::array<int, kMacroSlots> lengths{};
};

CPIBlock EncodeCPIBlock(const TMouseProfileInfo& profile);
// The three steps before encoding buttons, on a working copy: device slot i takes profile entry
// t[i]-1 for t = 1,2,3,4,6,5,7,9,8; entry 9 becomes Profile Switch; ButtonCount becomes 10.
void PrepareButtonBlockCopy(TMouseProfileInfo& copy);
// One button's [code] [p1] [p2] [p3]; `who` names it in a DeviceValueError.
ButtonRecord EncodeButtonRecord(const TBUTTONFUNCINFO& button, const std::string& who);
// Expects the prepared copy.
ButtonBlock EncodeButtonBlock(const TMouseProfileInfo& profile);
// Colour bytes inverted, then brightness and the two breathing bytes.
LEDBlock EncodeLEDBlock(const TLEDCONFIG& led);
std::array<Byte, 3> EncodeMacroAction(Word type, Word state, Byte value1, Byte value2);
// Macro i of the list into slot i. Only slots set in `slots` are encoded (and checked); the
// others keep length 0.
MacroImages EncodeMacroImages(const TMACROKEYINFOLIST& list, std::bitset<kMacroSlots> slots);
MacroImages EncodeMacroImages(const TMACROKEYINFOLIST& list);
// 1000 -> 1, 500 -> 2, 250 -> 4, 125 -> 8; any other rate is sent as 125 Hz.
Byte ReportRateCode(const TMouseProfileInfo& profile);
// A date-time (days since 1899-12-30) as the 8 little-endian bytes of a double.
std::array<Byte, 8> EncodeDateTime(double days);

}  // namespace orn
