/*
 * Builds the expected bytes of each block that a profile, macro or active-profile write puts on
 * the mouse, using the writers' encoders. It then reads those blocks back under one transaction
 * and records the first differing byte of each. The reverse path reads a profile slot's button,
 * LED, CPI and report-rate blocks, plus the images of macros its buttons use. These are decoded
 * onto a copy of the caller's profile, which replaces it only after every read succeeds; a failed
 * read stops at once and names its block.
 */
#include "common/device/DeviceReadBack.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "common/device/DeviceDecoders.h"
#include "common/device/DeviceTransaction.h"

namespace orn {

namespace {

template <std::size_t N>
std::vector<Byte> bytesOf(const std::array<Byte, N>& a) {
    return std::vector<Byte>(a.begin(), a.end());
}

// Two uppercase hex digits; the 4-byte buffer holds "FF" and its terminator.
std::string hexByte(Byte b) {
    char s[4];
    std::snprintf(s, sizeof s, "%02X", b);
    return s;
}

// EPROTO comes from ReadDeviceBlock's header-echo check, so it gets its own text; other codes use
// the C library's message.
std::string readError(Cardinal e) {
    if (e == EPROTO) return "the reply answered another request";
    return std::strerror(static_cast<int>(e));
}

}  // namespace

std::vector<DeviceBlock> ProfileDeviceBlocks(const TMouseProfileInfo& profile, int index) {
    // The copy is prepared just as WriteProfileToDevice prepares it, so the expected bytes match
    // what the apply sent.
    auto copy = std::make_unique<TMouseProfileInfo>(profile);
    PrepareButtonBlockCopy(*copy);
    const std::string of = " of " + ProfileSlotName(index);
    std::vector<DeviceBlock> out;
    out.push_back({DeviceBlockName("buttons" + of, devmem::buttonBlock(index)), devmem::buttonBlock(index),
                   bytesOf(EncodeButtonBlock(*copy)), index, {}});
    out.push_back({DeviceBlockName("light" + of, devmem::ledBlock(index)), devmem::ledBlock(index),
                   bytesOf(EncodeLEDBlock(copy->ConfigInfo.LEDConfig)), index, {}});
    out.push_back({DeviceBlockName("CPI levels" + of, devmem::cpiBlock(index)), devmem::cpiBlock(index),
                   bytesOf(EncodeCPIBlock(*copy)), index, {}});
    // The report-rate block is the single code byte ReportRateCode gives.
    out.push_back({DeviceBlockName("report rate" + of, devmem::reportRate(index)), devmem::reportRate(index),
                   {ReportRateCode(*copy)}, index, {}});
    return out;
}

// A slot of length 0 yields an empty block, which CheckDeviceBlocks finds agreeing whatever the
// mouse holds. Profile -1 keeps it out of differingProfiles.
DeviceBlock MacroDeviceBlock(const MacroImages& images, int slot) {
    const auto& image = images.images[static_cast<std::size_t>(slot)];
    const auto length = static_cast<std::size_t>(images.lengths[static_cast<std::size_t>(slot)]);
    return {DeviceBlockName("macro " + std::to_string(slot + 1), devmem::macroImage(slot)), devmem::macroImage(slot),
            std::vector<Byte>(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(length)), -1, {}};
}

DeviceBlock ActiveProfileDeviceBlock(int index) {
    return {DeviceBlockName("active profile", devmem::kActiveProfile), devmem::kActiveProfile,
            {static_cast<Byte>(index)}, -1, {}};
}

std::string BlockDifference::text(const char* expectedWord) const {
    return block + ": byte " + std::to_string(offset) + " is " + hexByte(held) + " on the mouse, " + hexByte(expected) +
           " " + expectedWord;
}

BlockCheck CheckDeviceBlocks(TuiHIDData& hid, std::span<const DeviceBlock> blocks) {
    BlockCheck check;
    // One transaction covers every read in the list.
    const DeviceTransaction transaction;
    if (!transaction.held()) {
        check.unreadable = transaction.busyText();
        return check;
    }
    std::vector<Byte> held;
    for (const DeviceBlock& b : blocks) {
        // The buffer is reused, resized to each block and zero-filled before the read.
        held.assign(b.bytes.size(), 0);
        if (const Cardinal e = ReadDeviceBlock(hid, held, b.address)) {
            // Reading stops at the first failure; differences found before it are kept.
            check.unreadable = b.name + ": " + readError(e);
            break;
        }
        for (std::size_t i = 0; i < held.size(); ++i) {
            // Only the first differing byte per block is recorded. A difference at a skipped
            // offset is passed over and the scan goes on.
            if (held[i] == b.bytes[i] || std::find(b.skipped.begin(), b.skipped.end(), i) != b.skipped.end()) continue;
            check.differing.push_back({b.name, b.address, i, held[i], b.bytes[i], b.profile});
            // Each profile slot is collected once; the list is sorted after the loop.
            if (b.profile >= 0 && std::find(check.differingProfiles.begin(), check.differingProfiles.end(),
                                            b.profile) == check.differingProfiles.end())
                check.differingProfiles.push_back(b.profile);
            break;
        }
    }
    std::sort(check.differingProfiles.begin(), check.differingProfiles.end());
    return check;
}

std::span<const std::string_view> FieldsNotHeldByTheMouse() {
    // Static storage, so the returned span stays valid for the life of the program.
    static constexpr std::string_view kFields[] = {
        "the profile header",
        "the names of the buttons' macros and macro sets",
        "the tenth button and the wheel buttons",
        "CPI levels 6 to 11",
        "the pointer speed and acceleration",
        "the double-click speed",
        "the wheel speeds",
        "the sensor lift",
        "the application list",
        "the profile and macro paths",
    };
    return kFields;
}

ProfileReading ReadProfileFromDevice(TuiHIDData& hid, int index, TMouseProfileInfo& profile) {
    ProfileReading r;
    const DeviceTransaction transaction;
    // When busy, the result is EBUSY with the busy text as the block name, and the profile is
    // untouched.
    if (!transaction.held()) {
        r.error = EBUSY;
        r.failedBlock = transaction.busyText();
        return r;
    }
    ButtonBlock buttons{};
    LEDBlock led{};
    CPIBlock cpi{};
    Byte rate[1] = {0};
    const std::string of = " of " + ProfileSlotName(index);
    // Reads run in this order; the first one that fails is reported by name, and the profile is
    // left as it was.
    const struct {
        std::span<Byte> into;
        Word address;
        std::string name;
    } reads[] = {{buttons, devmem::buttonBlock(index), "buttons" + of},
                 {led, devmem::ledBlock(index), "light" + of},
                 {cpi, devmem::cpiBlock(index), "CPI levels" + of},
                 {rate, devmem::reportRate(index), "report rate" + of}};
    for (const auto& read : reads) {
        if (const Cardinal e = ReadDeviceBlock(hid, read.into, read.address)) {
            r.error = e;
            r.failedBlock = DeviceBlockName(read.name, read.address);
            return r;
        }
    }
    // Decoded onto a copy: a failed macro read leaves the profile as it was.
    auto work = std::make_unique<TMouseProfileInfo>(profile);
    TMOUSECONFIGINFO& c = work->ConfigInfo;
    DecodeButtonBlock(buttons, c);
    DecodeLEDBlock(led, c.LEDConfig);
    DecodeCPIBlock(cpi, c);
    DecodeReportRate(rate[0], c);
    // The images of the macros the buttons use.
    for (int slot = 0; slot < kDeviceButtonSlots; ++slot) {
        TBUTTONFUNCINFO& b = c.ButtonFuncInfo[kButtonOrder[slot] - 1];
        if (b.DeviceFunctionCode != kFnMacro) continue;
        TMACROKEYINFO& m = b.MacroKeyInfo;
        std::array<Byte, kMacroImageSize> image{};
        if (const Cardinal e = ReadDeviceBlock(hid, image, devmem::macroImage(m.nMacroIndex))) {
            r.error = e;
            r.failedBlock = DeviceBlockName("macro " + std::to_string(m.nMacroIndex + 1), devmem::macroImage(m.nMacroIndex));
            return r;
        }
        // This is the count held before the image is decoded. If it was nonzero and decoding gives
        // another count, the macro is listed as unreadable, just as when DecodeMacroImage fails.
        const Integer count = m.MacroListCount;
        if (!DecodeMacroImage(image, m.nLoopRunWhenPressed != 0, m) ||
            (count != 0 && m.MacroListCount != count))
            r.unreadableMacros.push_back(m.nMacroIndex);
    }
    // The profile is replaced only here, after every read has succeeded.
    profile = *work;
    return r;
}

}  // namespace orn
