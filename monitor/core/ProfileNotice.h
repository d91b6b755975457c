// What the profile notice shows of a stored profile: its CPI levels in use.
#pragma once

#include <string>
#include <vector>

#include "common/records/Records.h"

namespace orn {

struct CpiLevelText {
    int level = 0;      // 0..4, shown as "DPI1".."DPI5"
    std::string value;  // "1600", or "1600 x 800" when X and Y differ
    bool active = false;
};

// The enabled levels among the first CPILevel (at most five), in order; the one at
// CurrentCPIIndex is marked active.
std::vector<CpiLevelText> ProfileNoticeLevels(const TMOUSECONFIGINFO& config);

}  // namespace orn
