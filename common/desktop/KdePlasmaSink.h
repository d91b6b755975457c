// Pointer settings for KDE Plasma: speed, acceleration and wheel lines through KWin's input devices
// (KWinPointerSink.h), the double-click time in kdeglobals [KDE] DoubleClickInterval, where KDE's
// programs read it.
#pragma once

#include <memory>
#include <string>

#include "common/desktop/PointerSettings.h"

namespace orn {

std::unique_ptr<DesktopSettingsSink> MakeKdePlasmaSink();
DesktopSettingsTarget KdePlasmaTarget(const std::string& sessionNote);

}  // namespace orn
