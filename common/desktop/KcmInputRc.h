// KDE's input settings file (kcminputrc, KConfig format): the per-device libinput group
// [Libinput][vendor][product][name] that Plasma reads at login and when the device appears.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace orn {

// "[Libinput][4617][1][Orn mouse]": vendor and product in decimal, as KDE writes them.
std::string LibinputGroupHeader(unsigned vendor, unsigned product, const std::string& name);

// The file's text with `entries` set in the group `header` (added at the end when missing); other
// groups, keys and comments stay as they are.
std::string SetKConfigEntries(const std::string& text, const std::string& header,
                              const std::vector<std::pair<std::string, std::string>>& entries);

}  // namespace orn
