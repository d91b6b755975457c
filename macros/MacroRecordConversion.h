// Turning a keyboard recording into macro actions, and the actions of one mouse click.
#pragma once

#include <vector>

#include "common/input/HookTypes.h"
#include "common/records/Records.h"

namespace orn {

// Delays and loop count as the option buttons of the manager stood when a recording stopped.
struct TRecordOptions {
    bool AutoDelay = true;        // "RECORD DELAYS BETWEEN ACTION"
    bool CustomDelay = false;     // "INSERT DEFAULT DELAY"
    int CustomDelayValue = 10;    // its number box, 1..65535
    bool Loop = false;            // "LOOPS TIMES(1-255)"
    int LoopCount = 1;            // its number box, 1..255
};

// The recorded entries in order (time entries and key entries of the extended recording).
std::vector<TMACROKEYHOOK> RecordedEntries(const TMacroKeyList& list);

// Builds a macro record from `current` (options, name and the rest copied) and the recorded
// entries: time entries become delays when AutoDelay is on (the custom value instead when
// CustomDelay is on; below 1 becomes 1), key entries become key actions unless they repeat the
// previous key entry taken, and at most maxActions actions are made.
TMACROKEYINFO ConvertRecordedList(const TMACROKEYINFO& current,
                                  const std::vector<TMACROKEYHOOK>& entries,
                                  const TRecordOptions& options, int maxActions);

// The button code of a "MOUSE ACTION..." menu item (1 left, 2 right, 3 middle); 0 for others.
int MouseActionButtonCode(int menuItemId);
// Button down, a 10 ms delay when withDelay, button up.
std::vector<TMACROKEY> MouseClickActions(int buttonCode, bool withDelay);

}  // namespace orn
