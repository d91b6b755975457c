// Ready-made shortcut and media-key lists the button catalogue and the factory defaults draw on.
// Six lists of 50 entries; unused entries are zero.
#pragma once

#include "common/records/Records.h"

namespace orn {

constexpr int kShortcutListSize = 50;

// Each copies entry `index` (0..49) into `entry`; any other index leaves `entry` unchanged.
void GetMediaHIDCodeInfo(int index, THID_CODE_INFO& entry);
void GetEditComboKeyInfo(int index, TCOMBOKEYINFO& entry);
void GetWindowComboKeyInfo(int index, TCOMBOKEYINFO& entry);
// The three lists that are built but not consulted by any caller.
void GetEditHIDCodeInfo(int index, THID_CODE_INFO& entry);
void GetWindowHIDCodeInfo(int index, THID_CODE_INFO& entry);
void GetMediaComboKeyInfo(int index, TCOMBOKEYINFO& entry);

}  // namespace orn
