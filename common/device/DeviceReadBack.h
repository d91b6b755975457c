// Reading back what the mouse holds: the blocks a profile, a macro or the active profile take,
// their comparison with the mouse's memory, and the mouse's blocks of a profile decoded back into
// a profile record.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/device/DeviceProtocol.h"

namespace orn {

// A block the mouse should hold.
struct DeviceBlock {
    std::string name;  // as FailedWrites names it: "CPI levels of Profile2 (0x014F)"
    Word address = 0;
    std::vector<Byte> bytes;
    int profile = -1;                 // the profile slot the block belongs to; -1 for none
    std::vector<std::size_t> skipped;  // offsets the comparison leaves out
};

// The blocks of profile slot `index` as the apply writes them: buttons, light, CPI levels and
// report rate, in that order. Throws DeviceValueError as the encoders do.
std::vector<DeviceBlock> ProfileDeviceBlocks(const TMouseProfileInfo& profile, int index);
// The first `length` bytes of a macro image for slot `slot`.
DeviceBlock MacroDeviceBlock(const MacroImages& images, int slot);
DeviceBlock ActiveProfileDeviceBlock(int index);

// The first byte in which the mouse's copy of a block differs.
struct BlockDifference {
    std::string block;  // the block's name
    Word address = 0;   // of the block
    std::size_t offset = 0;
    Byte held = 0;      // on the mouse
    Byte expected = 0;  // sent or stored
    int profile = -1;

    // "CPI levels of Profile2 (0x014F): byte 0 is 00 on the mouse, 05 <expectedWord>".
    std::string text(const char* expectedWord = "was sent") const;
};

struct [[nodiscard]] BlockCheck {
    std::vector<BlockDifference> differing;  // one per block that differs, in reading order
    // The profile slots of the differing blocks, ascending, each once.
    std::vector<int> differingProfiles;
    // Set when a read was refused or timed out: the block and the error. The blocks after it are
    // not read (a mouse that does not answer would cost a timeout for each).
    std::string unreadable;

    bool agree() const { return differing.empty() && unreadable.empty(); }
};

// Reads every block in turn and compares it with its bytes.
BlockCheck CheckDeviceBlocks(TuiHIDData& hid, std::span<const DeviceBlock> blocks);

// What a profile read from the mouse gives.
struct ProfileReading {
    Cardinal error = 0;       // of the first read that failed; the profile is then unchanged
    std::string failedBlock;  // its name
    // Macro slots the buttons use whose image has no end record (their actions stay as stored).
    std::vector<int> unreadableMacros;
};

// What a profile record holds that the mouse does not, in words: a profile read from the mouse
// takes these from the stored profile it is decoded onto.
std::span<const std::string_view> FieldsNotHeldByTheMouse();

// Reads the button, light and CPI blocks and the report rate of slot `index`, and the image of
// every macro a button of it uses, and decodes them onto `profile` (see DeviceDecoders.h).
ProfileReading ReadProfileFromDevice(TuiHIDData& hid, int index, TMouseProfileInfo& profile);

}  // namespace orn
