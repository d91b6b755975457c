/*
 * Converts the hook's recorded entries into TMACROKEY actions written into a copy of the current
 * macro record. It also builds the actions of one mouse click. Delay values pass through
 * delayAction, which keeps them within the two-byte range the record holds.
 */
#include "macros/MacroRecordConversion.h"

#include <algorithm>

#include "macros/uiActionsClass.h"

namespace orn {

namespace {

TMACROKEY delayAction(int ms) {
    // The value is split into two bytes after clamping: 300 gives DELAY_L 44 and DELAY_H 1.
    const int v = std::clamp(ms, 1, 65535);
    TMACROKEY a{};
    a.nKeyType = kActionDelay;
    a.nKeyState = 0;
    a.DELAY_L = static_cast<Byte>(v & 0xFF);
    a.DELAY_H = static_cast<Byte>(v >> 8);
    return a;
}

}  // namespace

std::vector<TMACROKEYHOOK> RecordedEntries(const TMacroKeyList& list) {
    std::vector<TMACROKEYHOOK> out;
    for (const auto& item : list)
        if (item.Object) out.push_back(item.Object->FMacroKey);
    return out;
}

TMACROKEYINFO ConvertRecordedList(const TMACROKEYINFO& current,
                                  const std::vector<TMACROKEYHOOK>& entries,
                                  const TRecordOptions& options, int maxActions) {
    TMACROKEYINFO rec = current;
    // A loop count below 1, or Loop switched off, stores 0.
    rec.nLoopCount = options.Loop && options.LoopCount > 0
                         ? static_cast<Word>(std::min(options.LoopCount, 255))
                         : 0;
    // maxActions is also capped at the record's own capacity, so a caller's room can't overrun
    // MacroList.
    const int limit = std::clamp(maxActions, 0, kMacroActionsMax);
    int made = 0;
    const TMACROKEYHOOK* lastKey = nullptr;
    for (const TMACROKEYHOOK& e : entries) {
        if (made >= limit) break;
        // nKeyType 0 marks a time entry; without AutoDelay it is dropped.
        if (e.nKeyType == 0) {
            if (!options.AutoDelay) continue;
            rec.MacroList[made++] =
                delayAction(options.CustomDelay ? options.CustomDelayValue : e.nKeyValue);
            continue;
        }
        // Only key entries update lastKey, so a time entry between two identical key entries does
        // not stop the second being skipped.
        if (lastKey != nullptr && lastKey->nKeyValue == e.nKeyValue &&
            lastKey->nKeyValueExtended == e.nKeyValueExtended && lastKey->nKeyState == e.nKeyState)
            continue;
        lastKey = &e;
        TMACROKEY a{};
        a.nKeyType = kActionKey;
        a.nKeyState = e.nKeyState;
        // Key values are cut to one byte.
        a.nKeyValue = static_cast<Byte>(e.nKeyValue);
        a.nKeyExtended = static_cast<Byte>(e.nKeyValueExtended);
        rec.MacroList[made++] = a;
    }
    rec.MacroListCount = made;
    rec.nAutoAddDelay = options.AutoDelay ? 1 : 0;
    return rec;
}

int MouseActionButtonCode(int menuItemId) {
    switch (menuItemId) {
    case 1: return 1;
    case 2: return 2;
    case 3: return 4;  // the middle button's code
    default: return 0;
    }
}

std::vector<TMACROKEY> MouseClickActions(int buttonCode, bool withDelay) {
    TMACROKEY down{};
    down.nKeyType = kActionMouseButton;
    down.nKeyState = 1;
    down.MouseKeyValue = static_cast<Byte>(buttonCode);
    down.MouseKey_Index = 0;
    // The up action copies the down action with only the state changed.
    TMACROKEY up = down;
    up.nKeyState = 0;
    if (withDelay) return {down, delayAction(10), up};
    return {down, up};
}

}  // namespace orn
