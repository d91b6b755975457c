// Naming of single-macro files.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orn {

// File name (UTF-8) of a macro's ".macro" file, or nothing when the name cannot safely be one.
// A "/" becomes "_" so the file stays inside its folder; an empty name, "." and ".." are refused
// because they would give hidden dot-files that look like no macro.
std::optional<std::string> macroFileName(std::u16string_view macroName);

}  // namespace orn
