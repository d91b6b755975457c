// Pointer settings for Xfce, in its settings store through xfconf-query: speed and acceleration
// as each listed device's Acceleration and Threshold (channel "pointers"), the double-click time
// as /Net/DoubleClickTime (channel "xsettings"). Without xfconf-query the store is not reachable.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "common/desktop/PointerSettings.h"

namespace orn {

std::unique_ptr<DesktopSettingsSink> MakeXfceSink();
DesktopSettingsTarget XfceTarget(const std::string& sessionNote);

// The devices named by `xfconf-query -c pointers -l` output ("/Orn_Mouse/Acceleration" lines).
std::vector<std::string> XfcePointerDevices(const std::string& listing);

}  // namespace orn
