/*
 * Maps stored values to radio positions by searching the fixed tables, and converts CPI to slider
 * steps.
 */
#include "config/SettingsTables.h"

#include <algorithm>

namespace orn {

namespace {
template <std::size_t N>
std::optional<int> positionOf(const std::array<int, N>& table, int value) {
    // An absent value yields nullopt; with duplicate entries, the first position would be
    // returned.
    const auto it = std::find(table.begin(), table.end(), value);
    if (it == table.end()) return std::nullopt;
    return static_cast<int>(it - table.begin());
}
}  // namespace

std::optional<int> ReportRateRadio(int reportRate) { return positionOf(kReportRates, reportRate); }
std::optional<int> BrightnessRadio(int level) { return positionOf(kBrightnessLevels, level); }
std::optional<int> BreathSpeedRadio(int speed) { return positionOf(kBreathSpeeds, speed); }

int CpiToSteps(int cpi) {
    // Adding half a step rounds to the nearest step: 1274 gives 1299 / 50 = 25, 1275 gives 26. The
    // clamp keeps the result within 1..328, so 20000 becomes 328.
    const int steps = (cpi + kCpiStep / 2) / kCpiStep;
    return std::clamp(steps, kCpiMin / kCpiStep, kCpiMax / kCpiStep);
}

}  // namespace orn
