/*
 * Turns a stored button assignment into one readable line. A caption is taken from a fixed table
 * indexed by the function number, and the function type picks what follows it: a key, a combo, a
 * consumer usage or fire-key details. A macro is instead shown by its number and name, and any
 * other type shows the caption alone.
 */
#include "tools/ornctl/ButtonText.h"

#include <cstdio>

#include "common/records/KeyCode.h"
#include "common/records/WideText.h"

namespace orn::ornctl {

namespace {
// Indexed by FunctionIndex, so its order must match the stored function numbers, and its size must
// match the bound in CatalogueCaption.
const char* const kCaptions[37] = {
    "Click",        "Right Click",   "Middle Button", "Forward",     "Backward",         "Single Key",
    "Combo Key",    "Cut",           "Copy",          "Paste",       "Select All",       "Find",
    "New",          "Print",         "Save",          "Switch Window", "Close Window",   "Open Explorer",
    "Run",          "Show Desktop",  "Lock PC",       "Play/Pause",  "Stop",             "Previous Track",
    "Next Track",   "Volume Up",     "Volume Down",   "Mute",        "Mute(Microphone)", "Refresh",
    "Macro",        "Fire key...",   "DPI Switch",    "DPI +",       "DPI -",            "Profile Switch",
    "Disable"};

std::string keyText(Word vk, Word ext) { return GetKeyDescription(vk, ext); }

std::string comboText(const TCOMBOKEYINFO& c) {
    std::string t = GetModifierText(c.nModifier) + keyText(c.nKeyValue1, c.nKey1Extended);
    // The second key is appended after "+" only when its value is nonzero, so a one-key combo
    // shows just the modifiers and the first key.
    if (c.nKeyValue2 != 0) t += "+" + keyText(c.nKeyValue2, c.nKey2Extended);
    return t;
}
}  // namespace

std::string CatalogueCaption(int functionIndex) {
    // An index outside 0..36 gives an empty string, which DescribeButton turns into "function N";
    // for example, 40 gives "function 40".
    return functionIndex >= 0 && functionIndex < 37 ? kCaptions[functionIndex] : std::string();
}

std::string DescribeButton(const TBUTTONFUNCINFO& b) {
    std::string caption = CatalogueCaption(b.FunctionIndex);
    if (caption.empty()) caption = "function " + std::to_string(b.FunctionIndex);
    char buf[96];
    switch (b.FunctionType) {
        case kFuncTypeSingleKey:
            // Index 5 is the "Single Key" caption, and only it shows its key; other functions
            // stored as single keys print the caption alone.
            if (b.FunctionIndex != 5) return caption;  // forward/backward stored as single keys
            return caption + " (" + keyText(b.SingleKeyInfo.nKeyValue1, b.SingleKeyInfo.nKey1Extended) + ")";
        case kFuncTypeCombo:
            return caption + " (" + comboText(b.ComboKeyInfo) + ")";
        case kFuncTypeConsumer: {
            // The two bytes form a 16-bit usage, high byte first: Hi 0x01 and Lo 0x23 give
            // "0x0123".
            const unsigned usage = (b.ConsumerUsageHi & 0xFFu) << 8 | (b.ConsumerUsageLo & 0xFFu);
            std::snprintf(buf, sizeof buf, " (consumer usage 0x%04X)", usage);
            return caption + buf;
        }
        case kFuncTypeMacro:
            // The stored macro index is zero-based, so index 0 prints as "Macro #1".
            return "Macro #" + std::to_string(b.MacroKeyInfo.nMacroIndex + 1) + " <" + wideToUtf8(b.MacroName) + ">";
        case kFuncTypeFire: {
            const TADVANCEDFIREKEYINFO& f = b.AdvFireKeyInfo;
            std::string key;
            switch (f.KeyCode) {
                case 129: key = "left button"; break;
                case 130: key = "right button"; break;
                case 132: key = "middle button"; break;
                default: key = keyText(f.KeyValue.nKeyValue1, f.KeyValue.nKey1Extended);
            }
            return caption + " (" + std::to_string(f.nLoopCount) + " x " + key + ", " + std::to_string(f.DelyValue) +
                   " ms)";
        }
        default:
            return caption;
    }
}

}  // namespace orn::ornctl
