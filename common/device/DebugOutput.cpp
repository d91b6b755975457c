/*
 * Gates debug lines on ORN_DEBUG, read anew on every call, and writes enabled ones to stderr.
 */
#include "common/device/DebugOutput.h"

#include <cstdio>
#include <cstdlib>

namespace orn {

bool DebugCategoryEnabled(std::string_view category, const char* rules) {
    if (rules == nullptr) return false;
    std::string_view rest(rules);
    while (!rest.empty()) {
        // Entries are compared whole, untrimmed: in "orn.ui, orn.device" the second entry is "
        // orn.device" and does not match "orn.device".
        const auto comma = rest.find(',');
        const std::string_view one = rest.substr(0, comma);
        if (one == "*" || one == category) return true;
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    return false;
}

void OutputDebugText(std::string_view category, std::string_view text) {
    if (!DebugCategoryEnabled(category, std::getenv("ORN_DEBUG"))) return;
    std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(category.size()), category.data(),
                 static_cast<int>(text.size()), text.data());
}

}  // namespace orn
