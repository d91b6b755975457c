// Pure decoders of the blocks the mouse stores: the inverse of DeviceEncoders.
//
// Each decodes onto a record it is given (`base`, usually the stored profile). What a block does
// not hold stays as base has it. Where base's own value encodes to the very bytes the block holds,
// base's value is kept: the mouse cannot tell two keys with one HID usage apart, nor 800 from
// 820 CPI, so the stored choice is as good a reading as any and makes a round trip exact.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "common/device/DeviceEncoders.h"

namespace orn {

// Levels, current level and the X/Y/enabled of the five levels (CPI ÷ 50 back to CPI).
void DecodeCPIBlock(std::span<const Byte, kCPIBlockSize> block, TMOUSECONFIGINFO& config);
// Colour (inverted back), brightness and the two breathing bytes.
void DecodeLEDBlock(std::span<const Byte, kLEDBlockSize> block, TLEDCONFIG& led);
// Device slots 0..8 back into profile entries 0..8, undoing the reorder. Slot 9 (always Profile
// Switch) and the count (always 10) are forced by the encoder and decoded into nothing.
void DecodeButtonBlock(std::span<const Byte, kButtonBlockSize> block, TMOUSECONFIGINFO& config);
// One [code] [p1] [p2] [p3] record: the function, its parameters, and the catalogue row that
// produces it (a Basic/Advanced shortcut or a media key when one matches, else Combo Key ...).
// A macro keeps base's name and actions; DecodeMacroImage fills the actions.
void DecodeButtonRecord(std::span<const Byte, 4> record, TBUTTONFUNCINFO& button);
// 1 -> 1000, 2 -> 500, 4 -> 250, 8 -> 125 Hz. False for a code the encoder never sends (the rate
// is left as it was).
bool DecodeReportRate(Byte code, TMOUSECONFIGINFO& config);
TMACROKEY DecodeMacroAction(std::span<const Byte, 3> bytes, const TMACROKEY& base);
// A macro image: actions up to the end record, the action count and the loop count (which the
// end record does not carry when the macro repeats while held). False when the image has no end
// record within its 60 records; `macro` is then unchanged.
bool DecodeMacroImage(std::span<const Byte> image, bool loopWhilePressed, TMACROKEYINFO& macro);

struct VirtualKey {
    Word code;
    Word extended;  // 0 or 1
};
// A key whose HID usage is `usage`: keys reached without the extended flag first. Empty when no
// key has that usage.
std::optional<VirtualKey> VirtualKeyOfHIDUsage(int usage);

}  // namespace orn
