// Where the skin lies: images/ beside the programs (or in ../share/orn/images of an installed
// copy) with the style files and cursors, and one folder of PNG images per language.
#pragma once

#include <filesystem>
#include <string_view>

namespace orn {

// The installation's "images" folder.
std::filesystem::path imagesFolder();
// images/<languageId> when that folder exists, else images/0409.
std::filesystem::path languageImageFolder(const std::filesystem::path& imagesRoot,
                                          std::string_view languageId);

inline constexpr std::string_view kMainStyleFile = "ui.vgstyle";
inline constexpr std::string_view kMacroStyleFile = "uimacro.vgstyle";
inline constexpr std::string_view kHandCursorFile = "hand.cur";
inline constexpr std::string_view kArrowCursorFile = "attack.cur";

}  // namespace orn
