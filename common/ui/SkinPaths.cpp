/*
 * Finds the skin's image folders under the installation, choosing a per-language subfolder with a
 * fixed fallback.
 */
#include "common/ui/SkinPaths.h"

#include <system_error>

#include "common/storage/Paths.h"

namespace orn {

std::filesystem::path imagesFolder() { return installationFile("images"); }

std::filesystem::path languageImageFolder(const std::filesystem::path& imagesRoot,
                                          std::string_view languageId) {
    std::error_code ec;
    // Empty ids and ids containing '/', or equal to "." or "..", are refused, so the id names a
    // single folder inside imagesRoot. A filesystem error counts as missing.
    if (!languageId.empty() && languageId.find('/') == std::string_view::npos &&
        languageId != "." && languageId != "..") {
        const std::filesystem::path candidate = imagesRoot / std::string(languageId);
        if (std::filesystem::is_directory(candidate, ec)) return candidate;
    }
    return imagesRoot / "0409";
}

}  // namespace orn
