// A small reader for the read-only installation file config.ini: UTF-8 with or without BOM,
// LF or CRLF, ';' and '#' comments, [section] headers, key=value lines. Section and key names
// compare case-insensitively (ASCII); order of keys within a section is kept.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace orn {

class IniFile {
public:
    // A missing or unreadable file gives an empty IniFile: every value then takes its default. A
    // path that is no regular file (a FIFO ...) is not waited on: it is told on stderr and empty.
    static IniFile load(const std::filesystem::path& path);
    static IniFile parse(std::string_view text);

    bool hasSection(std::string_view section) const;
    std::optional<std::string> value(std::string_view section, std::string_view key) const;
    std::string readString(std::string_view section, std::string_view key, std::string_view def) const;
    // Decimal (or 0x-prefixed hexadecimal) integer; `def` when missing or not a number.
    long long readInteger(std::string_view section, std::string_view key, long long def) const;
    // Every key=value pair of the section in file order (empty when the section is missing).
    std::vector<std::pair<std::string, std::string>> sectionValues(std::string_view section) const;

private:
    // Names are looked up through their ASCII lower-case form, so that reading a file of many
    // keys stays linear.
    struct Section {
        std::string name;
        std::vector<std::pair<std::string, std::string>> values;
        std::unordered_map<std::string, std::size_t> index;
    };
    const Section* find(std::string_view section) const;
    std::vector<Section> sections_;
    std::unordered_map<std::string, std::size_t> sectionIndex_;
};

}  // namespace orn
