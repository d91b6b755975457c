// The ranges a stored profile's fields must lie in before any program uses it. A profile file, an
// import and a stored record are checked by the same function, so the window, the command line and
// the monitor see the same profile or refuse the same one.
#pragma once

#include <optional>
#include <string>

#include "common/records/Records.h"

namespace orn {

// The first field out of its range, named with its value ("button 1: function code 0 is not a
// function of the mouse"); nothing when every checked field is in range. Opaque and unused areas,
// and the fields of a button's other function kinds, are not looked at.
std::optional<std::string> FirstBadProfileField(const TMouseProfileInfo& profile);

struct ProfileRanges {
    // Every profile carries the nine buttons the window shows and the mouse's button block takes.
    static constexpr int buttonCountMin = 9, buttonCountMax = kButtonPositions;
    static constexpr int cpiMin = 50, cpiMax = 16400, cpiStep = 50;  // the DPI page's sliders
    static constexpr int cpiLevelsMax = 5;                           // levels 0..4 are used
    static constexpr int reportRates[4] = {125, 250, 500, 1000};
    static constexpr int pointerSpeedMin = 1, pointerSpeedMax = 20;
    static constexpr int accelerationMax = 3;
    static constexpr int wheelLinesMin = 1, wheelLinesMax = 10;
    static constexpr int doubleClickMin = 200, doubleClickMax = 900;
    static constexpr int brightLevelMax = 3;
    static constexpr int breathSpeedMax = 6;  // the page writes 0, 1, 3, 6; the test profile 2
    static constexpr int sensorLiftMax = 32;
};

}  // namespace orn
