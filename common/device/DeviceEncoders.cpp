/*
 * Turns a profile record into the byte blocks the mouse stores: the CPI block, a button block of
 * 4-byte records, the LED block, macro images of 3-byte actions, and single-value codes.
 * Range-checked fields throw DeviceValueError naming the field rather than being cut to fit.
 * Button encoding expects PrepareButtonBlockCopy to have reordered a working copy first. For a
 * macro with actions, the length a button record carries, 3 × (actions + 1), is the same byte
 * count EncodeMacroImages writes for that macro's image.
 */
#include "common/device/DeviceEncoders.h"

#include <bit>
#include <cstring>

#include "common/records/DeviceVocabulary.h"
#include "common/records/KeyCode.h"
#include "common/records/WideText.h"

namespace orn {

namespace {

// Accepts 0 to 255 only; for example, 300 throws "<what> is 300, which does not fit in a byte".
Byte fitByte(long long v, const std::string& what) {
    if (v < 0 || v > 255) throw DeviceValueError(what + " is " + std::to_string(v) + ", which does not fit in a byte");
    return static_cast<Byte>(v);
}

// The HID usage GetHIDCode gives for the key must itself fit in a byte; the message names the key
// code so the failing key can be found.
Byte hidUsage(int vk, int extended, const std::string& what) {
    return fitByte(GetHIDCode(vk, extended), what + " (HID usage of key " + std::to_string(vk) + ")");
}

// Stores v as a little-endian word, low byte first: 0x1234 becomes 34 12, and bits above 16 are
// dropped.
void putWord(Byte* p, unsigned v) {
    p[0] = static_cast<Byte>(v);
    p[1] = static_cast<Byte>(v >> 8);
}

// Messages show the slot 1-based, so slot 0 reads "(slot 1)".
std::string macroName(const TMACROKEYINFO& m, int slot) {
    std::string n = wideToUtf8(m.szMacroName);
    return "macro \"" + n + "\" (slot " + std::to_string(slot + 1) + ")";
}

// Three constant bytes are copied after each level's resolution words; row k belongs to CPI level
// k.
constexpr Byte kLevelFixed[5][3] = {{1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}};

}  // namespace

// Layout: byte 0 is the level count and byte 1 the current level. Five 8-byte level records follow
// from offset 2 (2 + 5 × 8 = 42). Each holds the enabled flag, X and Y as little-endian words in
// units of 50, and the three fixed bytes.
CPIBlock EncodeCPIBlock(const TMouseProfileInfo& p) {
    const TMOUSECONFIGINFO& c = p.ConfigInfo;
    CPIBlock b{};
    b[0] = fitByte(c.CPILevel, "CPI level count");
    b[1] = fitByte(c.CurrentCPIIndex, "current CPI level");
    for (int k = 0; k < 5; ++k) {
        Byte* l = b.data() + 2 + 8 * k;
        const std::string level = "DPI" + std::to_string(k + 1);
        l[0] = fitByte(c.CPIState[k].Enabled, level + " enabled flag");
        // Division truncates, so X = 1625 becomes 32 (20 00), the same as 1600.
        const unsigned x = c.CPIState[k].X / 50u, y = c.CPIState[k].Y / 50u;
        if (x > 0xFFFF || y > 0xFFFF) throw DeviceValueError(level + " resolution is too high");
        putWord(l + 1, x);
        putWord(l + 3, y);
        std::memcpy(l + 5, kLevelFixed[k], 3);
    }
    return b;
}

void PrepareButtonBlockCopy(TMouseProfileInfo& copy) {
    TBUTTONFUNCINFO* b = copy.ConfigInfo.ButtonFuncInfo;
    TBUTTONFUNCINFO original[9];
    // The nine entries are saved first because the permutation reads entries it has already
    // overwritten. Slot 4 takes entry 5 and slot 5 takes entry 4; without the saved copy, both
    // would end up holding entry 5.
    std::memcpy(original, b, sizeof original);
    for (int i = 0; i < 9; ++i) b[i] = original[kButtonOrder[i] - 1];
    // Only the function code and type of entry 9 are set; its other fields keep whatever the
    // profile held there.
    b[9].DeviceFunctionCode = kFnProfileSwitch;
    b[9].FunctionType = 0;
    // A count of 10 makes EncodeButtonBlock emit slots 0 to 9.
    copy.ConfigInfo.ButtonCount = 10;
}

// Byte 0 is the function code and bytes 1 to 3 carry that function's parameters. Any byte a case
// does not set stays 0 because the record starts zeroed. A code the switch does not list gives the
// code followed by three zeros.
ButtonRecord EncodeButtonRecord(const TBUTTONFUNCINFO& f, const std::string& who) {
    ButtonRecord r{};
    r[0] = fitByte(f.DeviceFunctionCode, who + " function code");
    switch (f.DeviceFunctionCode) {
        case kFnClick: r[1] = fitByte(f.ClickOption, who + " click option"); break;
        case kFnCode11:
        case kFnCode12: r[1] = static_cast<Byte>(f.Code11Param); break;
        case kFnConsumer:
            r[2] = fitByte(f.ConsumerUsageLo, who + " consumer usage");
            r[3] = fitByte(f.ConsumerUsageHi, who + " consumer usage");
            break;
        case kFnComboKey:
            r[1] = ModifierToHIDModifier(fitByte(f.ComboKeyInfo.nModifier, who + " modifiers"));
            r[2] = hidUsage(f.ComboKeyInfo.nKeyValue1, f.ComboKeyInfo.nKey1Extended, who);
            r[3] = hidUsage(f.ComboKeyInfo.nKeyValue2, f.ComboKeyInfo.nKey2Extended, who);
            break;
        case kFnSingleKey: r[2] = hidUsage(f.SingleKeyInfo.nKeyValue1, f.SingleKeyInfo.nKey1Extended, who); break;
        case kFnMacro: {
            const TMACROKEYINFO& m = f.MacroKeyInfo;
            if (m.nMacroIndex >= kMacroSlots)
                throw DeviceValueError(who + " uses macro slot " + std::to_string(m.nMacroIndex + 1) +
                                       "; the mouse has 30 macro slots");
            if (m.MacroListCount < 0 || m.MacroListCount > kMacroActionsOnDevice)
                throw DeviceValueError(macroName(m, m.nMacroIndex) + " has " + std::to_string(m.MacroListCount) +
                                       " actions; the mouse takes at most 59");
            // Bit 7 marks loop-while-pressed on top of the slot index, so slot 3 with looping
            // gives 0x83.
            r[1] = static_cast<Byte>(m.nMacroIndex + (m.nLoopRunWhenPressed ? 0x80 : 0));
            // The length counts the trailing loop record. Four actions give 3 × 5 = 15 (0F 00), 59
            // actions give 180 (the full image size), and a macro with no actions gives 0.
            const unsigned length = m.MacroListCount == 0 ? 0 : 3u * (m.MacroListCount + 1);
            r[2] = static_cast<Byte>(length);
            r[3] = static_cast<Byte>(length >> 8);
            break;
        }
        case kFnCode18: r[3] = static_cast<Byte>(f.Code18Param); break;
        case kFnReportToPC: std::memcpy(r.data() + 1, f.ButtonMask, 3); break;
        case kFnFireKey:
            r[1] = fitByte(f.AdvFireKeyInfo.KeyCode, who + " fire key code");
            r[2] = fitByte(f.AdvFireKeyInfo.nLoopCount, who + " fire key loop count");
            r[3] = fitByte(f.AdvFireKeyInfo.DelyValue, who + " fire key delay");
            break;
        default: break;
    }
    return r;
}

// Byte 0 is the count and record i sits at offset 1 + 4i; positions at or past the count stay
// zero. Entries are read in the order they stand, so the profile must already be prepared.
ButtonBlock EncodeButtonBlock(const TMouseProfileInfo& p) {
    ButtonBlock out{};
    const Integer count = p.ConfigInfo.ButtonCount;
    if (count < 0 || count > kButtonPositions)
        throw DeviceValueError("button count is " + std::to_string(count) + ", the mouse has 15 positions at most");
    out[0] = static_cast<Byte>(count);
    for (int i = 0; i < count; ++i) {
        const ButtonRecord r = EncodeButtonRecord(p.ConfigInfo.ButtonFuncInfo[i], "button slot " + std::to_string(i + 1));
        std::memcpy(out.data() + 1 + 4 * i, r.data(), r.size());
    }
    return out;
}

LEDBlock EncodeLEDBlock(const TLEDCONFIG& l) {
    // Colours are inverted: red 200 goes out as 55, and 255 as 0. Brightness and the two breathing
    // bytes pass through as they are.
    return {static_cast<Byte>(255 - l.R), static_cast<Byte>(255 - l.G), static_cast<Byte>(255 - l.B),
            l.BRIGHT_LEVEL, l.BREATH_SPEED, l.BREATH_SECOND};
}

std::array<Byte, 3> EncodeMacroAction(Word type, Word state, Byte v1, Byte v2) {
    // A state other than 0 or 1 yields an all-zero record rather than an error.
    if (state != 0 && state != 1) return {0, 0, 0};
    // A delay carries no state bit; both value bytes pass through.
    if (type == kActionDelay) return {kActionDelay, v1, v2};
    // A key action puts the key's HID usage in byte 1, with value2 as the extended flag, and keeps
    // value2 in byte 2; state 1 adds 128 to the type.
    if (type == kActionKey) return {fitByte(kActionKey + 128 * state, "macro action type"), hidUsage(v1, v2, "macro key action"), v2};
    // Other types add 128 for state 1 and must still fit a byte. Type 5 with state 1 gives 133,
    // while a type of 128 or more with state 1 throws.
    return {fitByte(type + 128 * state, "macro action type " + std::to_string(type)), v1, v2};
}

MacroImages EncodeMacroImages(const TMACROKEYINFOLIST& list, std::bitset<kMacroSlots> slots) {
    if (list.nMacroInfoCount > kMacroSlots)
        throw DeviceValueError("the macro set holds " + std::to_string(list.nMacroInfoCount) +
                               " macros; the mouse has 30 macro slots");
    MacroImages out;
    for (int i = 0; i < list.nMacroInfoCount; ++i) {
        if (!slots.test(i)) continue;
        const TMACROKEYINFO& m = list.MacroInfos[i];
        if (m.MacroListCount < 0 || m.MacroListCount > kMacroActionsOnDevice)
            throw DeviceValueError(macroName(m, i) + " has " + std::to_string(m.MacroListCount) +
                                   " actions; the mouse takes at most 59");
        Byte* img = out.images[i].data();
        // Each action takes 3 bytes at offset 3a. The loop record therefore lands at 3 ×
        // MacroListCount, at most 177, which leaves the image's last three bytes for it.
        for (int a = 0; a < m.MacroListCount; ++a) {
            const TMACROKEY& k = m.MacroList[a];
            const auto r = EncodeMacroAction(k.nKeyType, k.nKeyState, k.VALUE1, k.VALUE2);
            std::memcpy(img + 3 * a, r.data(), 3);
        }
        Byte* end = img + 3 * m.MacroListCount;
        end[0] = kActionLoop;
        // When the macro loops while pressed, the loop count is not written and its two bytes stay
        // 0 from the zeroed image. Otherwise the count follows as a little-endian word.
        if (!m.nLoopRunWhenPressed) putWord(end + 1, m.nLoopCount);
        out.lengths[i] = 3 * (m.MacroListCount + 1);
    }
    return out;
}

MacroImages EncodeMacroImages(const TMACROKEYINFOLIST& list) {
    // All 30 slots are selected.
    return EncodeMacroImages(list, std::bitset<kMacroSlots>().set());
}

Byte ReportRateCode(const TMouseProfileInfo& p) {
    switch (p.ConfigInfo.ReportRate) {
        case 1000: return 1;
        case 500: return 2;
        case 250: return 4;
        default: return 8;
    }
}

// The 64-bit pattern is taken apart by shifting, so bytes come out least-significant first on any
// host: 1.0 gives 00 00 00 00 00 00 F0 3F.
std::array<Byte, 8> EncodeDateTime(double days) {
    const auto bits = std::bit_cast<std::uint64_t>(days);
    std::array<Byte, 8> out;
    for (int i = 0; i < 8; ++i) out[i] = static_cast<Byte>(bits >> (8 * i));
    return out;
}

}  // namespace orn
