/*
 * Picks the manual entry for a language from a name/value list, falling back to "0409", and turns
 * it into either an existing file under the program folder or the value as given.
 */
#include "common/ui/HelpFileLookup.h"

#include <algorithm>
#include <cctype>
#include <system_error>

namespace orn {

namespace {

bool equalNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // The unsigned char casts keep tolower defined for bytes above 127.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

const std::string* find(const HelpFileList& list, std::string_view name) {
    // With duplicate names, the first in file order wins.
    for (const auto& [key, value] : list)
        if (equalNoCase(key, name)) return &value;
    return nullptr;
}

}  // namespace

std::optional<std::string> helpFileValue(const HelpFileList& helpFiles, std::string_view languageId) {
    if (const std::string* v = find(helpFiles, languageId)) return *v;
    if (const std::string* v = find(helpFiles, "0409")) return *v;
    return std::nullopt;
}

std::optional<ManualTarget> resolveManual(const HelpFileList& helpFiles, std::string_view languageId,
                                          const std::filesystem::path& programFolder,
                                          bool allowBareValue) {
    const auto value = helpFileValue(helpFiles, languageId);
    // An empty value yields nothing, even when allowBareValue is set.
    if (!value || value->empty()) return std::nullopt;
    std::string relative = *value;
    std::replace(relative.begin(), relative.end(), '\\', '/');
    while (!relative.empty() && relative.front() == '/') relative.erase(0, 1);
    if (!relative.empty()) {
        const std::filesystem::path file = programFolder / relative;
        std::error_code ec;
        // The error_code overload makes a missing or unreadable file count as absent instead of
        // throwing.
        if (std::filesystem::is_regular_file(file, ec))
            return ManualTarget{ManualTarget::Kind::File, file.string()};
    }
    if (!allowBareValue) return std::nullopt;
    // The bare value is the original text, without the slash rewriting.
    return ManualTarget{ManualTarget::Kind::Address, *value};
}

}  // namespace orn
