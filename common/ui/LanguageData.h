// Translation tables of the user interface and their file "ui.local".
//
// File format (UTF-8, one entry per line):
//   # comment            lines starting with '#' or ';' are ignored, as are blank lines
//   [0409]               starts the table of one language, named by its short identifier;
//                        the language list keeps the order of the sections in the file
//   source=translation   one entry: the text as written in the program, then its translation
// In both parts of an entry a backslash escapes the next character: "\n" is a line break,
// "\t" a tab, "\s" a blank (blanks at either end of a text are easily stripped by editors),
// and any other escaped character stands for itself ("\=", "\\", "\#", "\[").
// Everything else is literal: blanks around '=' belong to the texts. A line that breaks these
// rules is skipped with a warning; the rest of the file still loads.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orn {

struct LanguageTable {
    std::string id;  // short identifier, e.g. "0409"
    std::map<std::string, std::string, std::less<>> lines;
};

class LanguageData {
public:
    // Parses the file format above. Problems are appended to warnings as "<name>:<line>: ...".
    static LanguageData parse(std::string_view text, std::vector<std::string>& warnings,
                              std::string_view sourceName = "ui.local");
    // nullopt when the file cannot be read.
    static std::optional<LanguageData> load(const std::filesystem::path& file,
                                            std::vector<std::string>& warnings);
    std::string serialize() const;

    std::size_t size() const { return tables_.size(); }
    bool empty() const { return tables_.empty(); }
    // Position of the identifier in the language list, -1 when absent.
    int indexOf(std::string_view id) const;
    // Identifier at a position, empty when out of range.
    std::string idAt(int index) const;
    const LanguageTable* table(std::string_view id) const;
    const std::vector<LanguageTable>& tables() const { return tables_; }
    // Appends a language (or returns the existing one of that identifier).
    LanguageTable& addLanguage(std::string_view id);
    void clear() { tables_.clear(); }

    // The text in the language id; the text itself when the language or the entry is missing or
    // the entry's translation is empty.
    std::string translate(std::string_view id, std::string_view text) const;

private:
    std::vector<LanguageTable> tables_;
};

// Escaping used by the file format, exposed for the table generator's round-trip test.
std::string escapeLanguageText(std::string_view text);
std::optional<std::string> unescapeLanguageText(std::string_view text);

}  // namespace orn
