// The fourth button (key index 3) holds Mute(Microphone) in every stored profile: the monitor
// follows the profile the mouse reports, so a press mutes whichever profile the test switched to.
#pragma once

#include "common/storage/DMUnit.h"

namespace orn::test {

inline void storeMuteOnButton4InEveryProfile() {
    TDM dm;
    for (int i = 0; i < 5; ++i) {
        TMouseProfileInfo p{};
        dm.ReadProfileInfo(p, i);
        p.ConfigInfo.ButtonFuncInfo[3].FunctionIndex = 28;
        dm.SaveBackToProfileInfo(p, i);
        dm.SaveProfileInfoToRegistry(i);
    }
    dm.SaveBackAllProfileInfoToFile();
}

}  // namespace orn::test
