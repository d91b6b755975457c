// The manual of the INFO page: which file or address to open for a language.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orn {

using HelpFileList = std::vector<std::pair<std::string, std::string>>;  // name=value, file order

// The value for the language, else the value for "0409"; nullopt when neither name exists.
// Names compare case-insensitively, as INI names do.
std::optional<std::string> helpFileValue(const HelpFileList& helpFiles, std::string_view languageId);

struct ManualTarget {
    enum class Kind { File, Address } kind;
    std::string target;  // an existing file's full path, or the value as given
};

// What "open manual" opens: the file programFolder/value when it exists; otherwise, when
// allowBareValue, the value itself (a web address or an absolute path). nullopt = nothing to do.
// Backslashes in the value are read as folder separators.
std::optional<ManualTarget> resolveManual(const HelpFileList& helpFiles, std::string_view languageId,
                                          const std::filesystem::path& programFolder,
                                          bool allowBareValue);

}  // namespace orn
