/*
 * Turns one button assignment into a line of text. DescribeButton starts from the catalogue
 * caption of the record's FunctionIndex, then by FunctionType appends what that kind carries: a
 * key name from the key tables, combo text, the consumer usage in hex, or the fire key's shots,
 * key and delay. A macro replaces the caption with its number and name.
 */
#include "common/records/ButtonText.h"

#include <cstdio>

#include "common/records/FunctionCatalogue.h"
#include "common/records/KeyCode.h"
#include "common/records/WideText.h"

namespace orn {

namespace {
std::string keyText(Word vk, Word ext) { return GetKeyDescription(vk, ext); }

std::string comboText(const TCOMBOKEYINFO& c) {
    return ComboKeyText(c.nModifier, c.nKeyValue1, c.nKey1Extended, c.nKeyValue2, c.nKey2Extended);
}
}  // namespace

std::string CatalogueCaption(int functionIndex) {
    const TFunctionCatalogueRow* row = CatalogueRow(functionIndex);
    return row ? std::string(row->Caption) : std::string();
}

std::string DescribeButton(const TBUTTONFUNCINFO& b) {
    std::string caption = CatalogueCaption(b.FunctionIndex);
    // An index outside the catalogue still yields text, e.g. index 40 gives "function 40".
    if (caption.empty()) caption = "function " + std::to_string(b.FunctionIndex);
    char buf[96];
    switch (b.FunctionType) {
        case kFuncTypeSingleKey:
            if (b.FunctionIndex != kCatSingleKey) return caption;  // forward/backward stored as single keys
            return caption + " (" + keyText(b.SingleKeyInfo.nKeyValue1, b.SingleKeyInfo.nKey1Extended) + ")";
        case kFuncTypeCombo:
            return caption + " (" + comboText(b.ComboKeyInfo) + ")";
        case kFuncTypeConsumer: {
            // Each half contributes only its low byte: Hi 0x02 and Lo 0x27 give 0x0227.
            const unsigned usage = (b.ConsumerUsageHi & 0xFFu) << 8 | (b.ConsumerUsageLo & 0xFFu);
            std::snprintf(buf, sizeof buf, " (consumer usage 0x%04X)", usage);
            return caption + buf;
        }
        case kFuncTypeMacro:
            // nMacroIndex counts from 0, so index 1 shows as "Macro #2".
            return "Macro #" + std::to_string(b.MacroKeyInfo.nMacroIndex + 1) + " <" + wideToUtf8(b.MacroName) + ">";
        case kFuncTypeFire: {
            const TADVANCEDFIREKEYINFO& f = b.AdvFireKeyInfo;
            std::string key;
            // Codes 129, 130 and 132 are named as mouse buttons; any other code is looked up as a
            // key from KeyValue.
            switch (f.KeyCode) {
                case 129: key = "left button"; break;
                case 130: key = "right button"; break;
                case 132: key = "middle button"; break;
                default: key = keyText(f.KeyValue.nKeyValue1, f.KeyValue.nKey1Extended);
            }
            return caption + " (" + std::to_string(f.nLoopCount) + " x " + key + ", " + std::to_string(f.DelyValue) +
                   " ms)";
        }
        // Mouse and button-event types carry nothing beyond the row itself, so only the caption is
        // shown.
        default:
            return caption;
    }
}

}  // namespace orn
