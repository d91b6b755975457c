/*
 * Builds the notice's CPI lines from a stored profile's configuration.
 */
#include "monitor/core/ProfileNotice.h"

#include <algorithm>

namespace orn {

std::vector<CpiLevelText> ProfileNoticeLevels(const TMOUSECONFIGINFO& config) {
    std::vector<CpiLevelText> out;
    const int levels = std::clamp<int>(config.CPILevel, 0, 5);
    for (int i = 0; i < levels; ++i) {
        const TCPISTATE& s = config.CPIState[i];
        // A disabled level is skipped but keeps its index i, so the listed levels can have gaps,
        // such as 0, 2, 3.
        if (!s.Enabled) continue;
        std::string value = std::to_string(s.X);
        if (s.X != s.Y) value += " x " + std::to_string(s.Y);
        out.push_back({i, std::move(value), i == config.CurrentCPIIndex});
    }
    return out;
}

}  // namespace orn
