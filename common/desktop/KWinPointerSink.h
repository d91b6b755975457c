// Pointer settings for KDE Plasma on Wayland: KWin's input devices on the session bus
// (org.kde.KWin, /org/kde/KWin/InputDevice/<sysName>, org.kde.KWin.InputDevice), written to every
// pointer that is not a touchpad and kept in kcminputrc, where Plasma reads them at the next login.
//   pointer speed  pointerAcceleration, (speed - 10) / 10 in -1..1
//   acceleration   pointerAccelerationProfileFlat for 0, pointerAccelerationProfileAdaptive otherwise
//   wheel lines    scrollFactor, lines / 3 (three lines a notch is libinput's own distance)
#pragma once

#include <memory>

#include "common/desktop/PointerSettings.h"

namespace orn {

// Null unless KWin answers on the session bus with at least one input device.
std::unique_ptr<DesktopSettingsSink> MakeKWinPointerSink();

// The values KWin takes, from the suite's settings.
double KWinPointerAcceleration(int speed);
double KWinScrollFactor(int wheelLines);

}  // namespace orn
