// The DPI page's rules for its five levels, on the profile's configuration record: which levels
// are enabled, which one is current, and how each level button is styled.
#pragma once

#include <string_view>

#include "common/records/Records.h"

namespace orn {

// The page shows five levels; the record holds room for more.
inline constexpr int kCpiPageLevels = 5;

inline constexpr std::string_view kStyleLevelDisabled = "MYDPIBTN";
inline constexpr std::string_view kStyleLevelEnabled = "MYDPIBTNA";
inline constexpr std::string_view kStyleLevelCurrent = "MYDPIBTNCURRENTA";

// The levels that count: the first CPILevel, at most five.
int UsedCpiLevels(const TMOUSECONFIGINFO& c);
bool IsCpiLevelEnabled(const TMOUSECONFIGINFO& c, int level);

// A level button was released; `pressed` is its toggled state (pressed = disabled level).
// Enables or disables the level, except that the last enabled level stays enabled. Then the
// current level becomes the lowest enabled one. Returns the state the button must show.
bool CpiLevelButtonReleased(TMOUSECONFIGINFO& c, int level, bool pressed);

// The style of a level button; empty for a level beyond CPILevel (its style is left alone).
std::string_view CpiLevelStyle(const TMOUSECONFIGINFO& c, int level);

// A slider of a level moved to `value`: with "Link XY" both axes take it, else only that axis.
void SetCpiValue(TMOUSECONFIGINFO& c, int level, bool yAxis, int value);

}  // namespace orn
