#include "common/device/DeviceDecoders.h"

#include <algorithm>
#include <cstring>

#include "common/records/DeviceVocabulary.h"
#include "common/records/FieldHelpers.h"
#include "common/records/FunctionCatalogue.h"
#include "common/records/KeyCode.h"
#include "common/records/ShortcutLists.h"

namespace orn {

namespace {

// Menu item of the first macro of the list (the button menu numbers macros from here).
constexpr int kMenuFirstMacro = 1102;

unsigned word(const Byte* p) { return p[0] | p[1] << 8u; }

// Whether `b` encodes to `record` (a value that cannot be encoded never does).
bool encodesTo(const TBUTTONFUNCINFO& b, std::span<const Byte, 4> record) {
    try {
        const ButtonRecord r = EncodeButtonRecord(b, "button");
        return std::equal(r.begin(), r.end(), record.begin());
    } catch (const DeviceValueError&) {
        return false;
    }
}

// The capture-layout modifier of a HID modifier byte (bits outside Ctrl/Shift/Alt/GUI dropped).
Word captureModifier(Byte hid) {
    Word m = 0;
    if (hid & 0x04) m |= 1;  // Alt
    if (hid & 0x01) m |= 2;  // Ctrl
    if (hid & 0x02) m |= 4;  // Shift
    if (hid & 0x08) m |= 8;  // Win
    return m;
}

// Key `code`/`extended` for a usage; usage 0 (or one no key has) is no key.
void decodeKey(Byte usage, Word& code, Word& extended) {
    if (GetHIDCode(code, extended) == usage) return;
    const std::optional<VirtualKey> k = usage == 0 ? std::nullopt : VirtualKeyOfHIDUsage(usage);
    code = k ? k->code : 0;
    extended = k ? k->extended : 0;
}

// A combo record against the Basic and Advanced shortcut lists: the row whose shortcut it is.
std::optional<CatalogueIndex> shortcutRow(std::span<const Byte, 4> r) {
    auto matches = [&](const TCOMBOKEYINFO& c) {
        return ModifierToHIDModifier(static_cast<Byte>(c.nModifier)) == r[1] && GetHIDCode(c.nKeyValue1, c.nKey1Extended) == r[2] &&
               GetHIDCode(c.nKeyValue2, c.nKey2Extended) == r[3];
    };
    for (int i = 0; i <= kCatSave - kCatCut; ++i) {
        TCOMBOKEYINFO c{};
        GetEditComboKeyInfo(i, c);
        if (matches(c)) return static_cast<CatalogueIndex>(kCatCut + i);
    }
    for (int i = 0; i <= kCatLockPC - kCatSwitchWindow; ++i) {
        TCOMBOKEYINFO c{};
        GetWindowComboKeyInfo(i, c);
        if (matches(c)) return static_cast<CatalogueIndex>(kCatSwitchWindow + i);
    }
    return std::nullopt;
}

CatalogueIndex consumerRow(unsigned usage) {
    if (usage == 0) return kCatDisable;
    if (usage == kUsageRefresh) return kCatRefresh;
    for (int i = 0; i <= kCatMute - kCatPlayPause; ++i) {
        THID_CODE_INFO media{};
        GetMediaHIDCodeInfo(i, media);
        if (media.nKeyValue1 == usage) return static_cast<CatalogueIndex>(kCatPlayPause + i);
    }
    // A usage no menu entry sends: the group of the consumer keys, under the row of no key.
    return kCatDisable;
}

}  // namespace

std::optional<VirtualKey> VirtualKeyOfHIDUsage(int usage) {
    for (Word flag : {Word{0}, Word{1}})
        for (int vk = 0; vk < kKeyTableSize; ++vk)
            if (GetHIDCode(vk, flag) == usage) return VirtualKey{static_cast<Word>(vk), flag};
    return std::nullopt;
}

void DecodeCPIBlock(std::span<const Byte, kCPIBlockSize> b, TMOUSECONFIGINFO& c) {
    c.CPILevel = b[0];
    c.CurrentCPIIndex = b[1];
    for (int k = 0; k < 5; ++k) {
        const Byte* l = b.data() + 2 + 8 * k;
        TCPISTATE& s = c.CPIState[k];
        s.Enabled = l[0];
        // 820 and 800 both travel as 16: the stored value stands when it is one of them.
        if (s.X / 50u != word(l + 1)) s.X = static_cast<Word>(word(l + 1) * 50);
        if (s.Y / 50u != word(l + 3)) s.Y = static_cast<Word>(word(l + 3) * 50);
    }
}

void DecodeLEDBlock(std::span<const Byte, kLEDBlockSize> b, TLEDCONFIG& l) {
    l = {static_cast<Byte>(255 - b[0]), static_cast<Byte>(255 - b[1]), static_cast<Byte>(255 - b[2]), b[3], b[4], b[5]};
}

void DecodeButtonBlock(std::span<const Byte, kButtonBlockSize> block, TMOUSECONFIGINFO& c) {
    for (int slot = 0; slot < kDeviceButtonSlots; ++slot)
        DecodeButtonRecord(block.subspan(1 + 4 * static_cast<std::size_t>(slot)).first<4>(),
                           c.ButtonFuncInfo[kButtonOrder[slot] - 1]);
}

void DecodeButtonRecord(std::span<const Byte, 4> r, TBUTTONFUNCINFO& b) {
    if (encodesTo(b, r)) return;
    TBUTTONFUNCINFO d{};
    d.ButtonIndex = b.ButtonIndex;
    const Byte code = r[0];
    const unsigned usage = r[2] | r[3] << 8u;
    switch (code) {
        case kFnClick:
            SetCatalogueRow(d, kCatClick);
            d.ClickOption = r[1];
            break;
        case kFnRightClick: SetCatalogueRow(d, kCatRightClick); break;
        case kFnMiddleButton: SetCatalogueRow(d, kCatMiddleButton); break;
        case kFnBackward: SetCatalogueRow(d, kCatBackward); break;
        case kFnForward: SetCatalogueRow(d, kCatForward); break;
        case kFnDPISwitch: SetCatalogueRow(d, kCatDPISwitch); break;
        case kFnDPIMinus: SetCatalogueRow(d, kCatDPIMinus); break;
        case kFnDPIPlus: SetCatalogueRow(d, kCatDPIPlus); break;
        case kFnProfileSwitch: SetCatalogueRow(d, kCatProfileSwitch); break;
        case kFnConsumer:
            SetCatalogueRow(d, consumerRow(usage));
            SetConsumerUsage(d, static_cast<int>(usage));
            break;
        case kFnComboKey: {
            const std::optional<CatalogueIndex> row = shortcutRow(r);
            SetCatalogueRow(d, row.value_or(kCatComboKey));
            d.ComboKeyInfo = b.ComboKeyInfo;
            d.ComboKeyInfo.nModifier = captureModifier(r[1]);
            decodeKey(r[2], d.ComboKeyInfo.nKeyValue1, d.ComboKeyInfo.nKey1Extended);
            decodeKey(r[3], d.ComboKeyInfo.nKeyValue2, d.ComboKeyInfo.nKey2Extended);
            break;
        }
        case kFnSingleKey:
            SetCatalogueRow(d, kCatSingleKey);
            d.SingleKeyInfo = b.SingleKeyInfo;
            decodeKey(r[2], d.SingleKeyInfo.nKeyValue1, d.SingleKeyInfo.nKey1Extended);
            break;
        case kFnMacro: {
            SetCatalogueRow(d, kCatMacro);
            // The name, the set and the actions are not in the button record.
            std::memcpy(d.MacroSetName, b.MacroSetName, sizeof d.MacroSetName);
            std::memcpy(d.MacroName, b.MacroName, sizeof d.MacroName);
            d.MacroKeyInfo = b.MacroKeyInfo;
            TMACROKEYINFO& m = d.MacroKeyInfo;
            m.nMacroIndex = r[1] & 0x7F;
            m.nLoopRunWhenPressed = (r[1] & 0x80) ? 1 : 0;
            // A length the encoder never sends stays within the actions a device image holds.
            m.MacroListCount = std::clamp(static_cast<Integer>(usage / 3) - 1, 0, kMacroActionsOnDevice);
            d.MenuItemId = kMenuFirstMacro + m.nMacroIndex;
            break;
        }
        case kFnReportToPC:
            SetCatalogueRow(d, kCatMuteMicrophone);
            std::memcpy(d.ButtonMask, r.data() + 1, 3);
            break;
        case kFnFireKey: {
            SetCatalogueRow(d, kCatFireKey);
            TADVANCEDFIREKEYINFO& f = d.AdvFireKeyInfo;
            f = b.AdvFireKeyInfo;
            f.KeyCode = r[1];
            f.nLoopCount = r[2];
            f.DelyValue = r[3];
            // 129, 130 and 132 are mouse buttons; anything else is a key's HID usage.
            if (f.KeyCode != 129 && f.KeyCode != 130 && f.KeyCode != 132)
                decodeKey(r[1], f.KeyValue.nKeyValue1, f.KeyValue.nKey1Extended);
            break;
        }
        default:
            // Codes no menu entry produces keep their parameters; they have no catalogue row.
            d.DeviceFunctionCode = code;
            if (code == kFnCode11 || code == kFnCode12) d.Code11Param = r[1];
            if (code == kFnCode18) d.Code18Param = r[3];
            break;
    }
    b = d;
}

bool DecodeReportRate(Byte code, TMOUSECONFIGINFO& c) {
    switch (code) {
        case 1: c.ReportRate = 1000; return true;
        case 2: c.ReportRate = 500; return true;
        case 4: c.ReportRate = 250; return true;
        case 8:
            // Any rate other than the four is sent as 125 Hz; a stored one of them stands.
            if (c.ReportRate != 1000 && c.ReportRate != 500 && c.ReportRate != 250) return true;
            c.ReportRate = 125;
            return true;
        default: return false;
    }
}

TMACROKEY DecodeMacroAction(std::span<const Byte, 3> b, const TMACROKEY& base) {
    const auto again = EncodeMacroAction(base.nKeyType, base.nKeyState, base.VALUE1, base.VALUE2);
    if (std::equal(again.begin(), again.end(), b.begin())) return base;
    TMACROKEY a{};
    a.nKeyType = b[0] & 0x7F;
    a.nKeyState = b[0] >> 7;
    a.VALUE1 = b[1];
    a.VALUE2 = b[2];
    if (a.nKeyType == kActionKey) {
        // The usage of the key with the flag that travels beside it.
        a.VALUE1 = 0;
        for (int vk = 0; vk < 256; ++vk)
            if (GetHIDCode(vk, b[2]) == b[1]) {
                a.VALUE1 = static_cast<Byte>(vk);
                break;
            }
    }
    return a;
}

bool DecodeMacroImage(std::span<const Byte> image, bool loopWhilePressed, TMACROKEYINFO& m) {
    const std::size_t records = std::min<std::size_t>(image.size() / 3, kMacroActionsOnDevice + 1);
    std::size_t end = 0;
    while (end < records && image[3 * end] != kActionLoop) ++end;
    if (end == records) return false;
    for (std::size_t a = 0; a < end; ++a)
        m.MacroList[a] = DecodeMacroAction(image.subspan(3 * a).first<3>(), m.MacroList[a]);
    m.MacroListCount = static_cast<Integer>(end);
    m.nLoopRunWhenPressed = loopWhilePressed ? 1 : 0;
    if (!loopWhilePressed) m.nLoopCount = static_cast<Word>(word(image.data() + 3 * end + 1));
    return true;
}

}  // namespace orn
