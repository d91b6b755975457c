/*
 * Applies the DPI page's level rules to the profile's configuration record: which levels among the
 * first CPILevel are enabled, which level is current, how each button is styled, and which axis a
 * slider value goes into.
 */
#include "config/CpiLevels.h"

#include <algorithm>

namespace orn {

// For example, a CPILevel of 7 counts as 5 levels, and 0 or less counts as none.
int UsedCpiLevels(const TMOUSECONFIGINFO& c) { return std::clamp<int>(c.CPILevel, 0, kCpiPageLevels); }

bool IsCpiLevelEnabled(const TMOUSECONFIGINFO& c, int level) {
    return level >= 0 && level < kCpiPageLevels && c.CPIState[level].Enabled == 1;
}

bool CpiLevelButtonReleased(TMOUSECONFIGINFO& c, int level, bool pressed) {
    if (level < 0 || level >= kCpiPageLevels) return pressed;
    const int used = UsedCpiLevels(c);
    if (!pressed) {
        c.CPIState[level].Enabled = 1;
    } else {
        // Only the used levels count. With levels 0 and 1 enabled, pressing 0 disables it;
        // pressing 1 when it is the only one left makes it spring back.
        bool another = false;
        for (int i = 0; i < used; ++i)
            if (i != level && IsCpiLevelEnabled(c, i)) another = true;
        if (another) {
            c.CPIState[level].Enabled = 0;
        } else {
            pressed = false;  // springs back: the last enabled level stays
        }
    }
    // If no used level is enabled, CurrentCPIIndex keeps its old value.
    for (int i = 0; i < used; ++i)
        if (IsCpiLevelEnabled(c, i)) {
            c.CurrentCPIIndex = i;
            break;
        }
    return pressed;
}

std::string_view CpiLevelStyle(const TMOUSECONFIGINFO& c, int level) {
    if (level < 0 || level >= UsedCpiLevels(c)) return {};
    if (!IsCpiLevelEnabled(c, level)) return kStyleLevelDisabled;
    return level == c.CurrentCPIIndex ? kStyleLevelCurrent : kStyleLevelEnabled;
}

void SetCpiValue(TMOUSECONFIGINFO& c, int level, bool yAxis, int value) {
    if (level < 0 || level >= kCpiPageLevels) return;
    // For example, 70000 is stored as 65535.
    const Word v = static_cast<Word>(std::clamp(value, 0, 0xFFFF));
    if (c.UseDiffentXY[level] == 1) {
        c.CPIState[level].X = v;
        c.CPIState[level].Y = v;
    } else if (yAxis) {
        c.CPIState[level].Y = v;
    } else {
        c.CPIState[level].X = v;
    }
}

}  // namespace orn
