// Debugging lines of the core: off unless the user names their category in ORN_DEBUG
// (comma-separated, "*" for all), e.g. ORN_DEBUG=orn.device OrnMon. They then go to stderr.
#pragma once

#include <string_view>

namespace orn {

// True when `category` is named in `rules` (the value of ORN_DEBUG; null or empty: none).
bool DebugCategoryEnabled(std::string_view category, const char* rules);
// Writes "category: text" on stderr when the category is enabled.
void OutputDebugText(std::string_view category, std::string_view text);

}  // namespace orn
