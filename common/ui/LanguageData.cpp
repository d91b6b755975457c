/*
 * Reads and writes the interface's translation file. parse walks the text line by line, tracking
 * the current section and unescaping both sides of each entry into that table's map. serialize
 * writes the tables back in list order with the same escaping. translate looks up a table by
 * identifier and returns the input text when no usable translation exists.
 */
#include "common/ui/LanguageData.h"

#include "common/storage/AtomicFile.h"
#include "common/storage/StorageError.h"

#include <sstream>

namespace orn {

namespace {

// Position of the first '=' not preceded by an escaping backslash; npos when none.
std::size_t findSeparator(std::string_view line) {
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\\') {
            // Skips the escaped character. In "a\=b=c" the separator found is the second '=', at
            // index 4.
            ++i;
        } else if (line[i] == '=') {
            return i;
        }
    }
    return std::string_view::npos;
}

std::string where(std::string_view name, int lineNo) {
    // The warning prefix, for example "ui.local:12: ".
    return std::string(name) + ":" + std::to_string(lineNo) + ": ";
}

}  // namespace

std::string escapeLanguageText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '=': out += "\\="; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        case ' ':
            // Only the outer blanks need protecting; inner ones stay readable.
            out += (i == 0 || i + 1 == text.size()) ? "\\s" : " ";
            break;
        case '#':
        case ';':
        case '[':
            // Only the first character needs escaping, because parse checks only a line's first
            // character for comments and headers.
            if (i == 0) out += '\\';
            out += c;
            break;
        default: out += c;
        }
    }
    return out;
}

std::optional<std::string> unescapeLanguageText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        // A text ending in a backslash is rejected, so its entry is skipped.
        if (++i == text.size()) return std::nullopt;  // dangling backslash
        switch (text[i]) {
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case 's': out += ' '; break;
        default: out += text[i];
        }
    }
    return out;
}

LanguageData LanguageData::parse(std::string_view text, std::vector<std::string>& warnings,
                                 std::string_view sourceName) {
    LanguageData data;
    LanguageTable* current = nullptr;
    int lineNo = 0;
    std::size_t pos = 0;
    // A UTF-8 byte order mark some editors write is not part of the first line.
    if (text.starts_with("\xEF\xBB\xBF")) pos = 3;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        // A last line without a newline sets pos past the end, which ends the loop.
        pos = end + 1;
        ++lineNo;
        // Removes the '\r' of CRLF line endings.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.find_first_not_of(" \t") == std::string_view::npos) continue;
        // Comment markers count only in the first column, so an indented '#' line is read as an
        // entry.
        if (line.front() == '#' || line.front() == ';') continue;
        if (line.front() == '[') {
            // "[0409]" yields "0409". A trailing blank after ']' or an empty "[]" makes the header
            // invalid.
            const std::string_view id = line.size() >= 2 && line.back() == ']'
                                            ? line.substr(1, line.size() - 2)
                                            : std::string_view{};
            if (id.empty() || id.find_first_of(" \t[]=\\") != std::string_view::npos) {
                warnings.push_back(where(sourceName, lineNo) + "bad language header, skipped");
                current = nullptr;  // its entries must not land in the previous language
                continue;
            }
            // A repeated header reopens the existing table, whose entries then merge.
            current = &data.addLanguage(id);
            continue;
        }
        const std::size_t sep = findSeparator(line);
        if (sep == std::string_view::npos) {
            warnings.push_back(where(sourceName, lineNo) + "no '=' in entry, skipped");
            continue;
        }
        // The separator is checked first, so a line without '=' outside any section warns about
        // the missing '='.
        if (current == nullptr) {
            warnings.push_back(where(sourceName, lineNo) + "entry outside a language, skipped");
            continue;
        }
        auto source = unescapeLanguageText(line.substr(0, sep));
        auto translation = unescapeLanguageText(line.substr(sep + 1));
        // An empty translation is kept, and translate then returns the source text.
        if (!source || !translation || source->empty()) {
            warnings.push_back(where(sourceName, lineNo) + "malformed entry, skipped");
            continue;
        }
        // A later duplicate source overwrites the earlier one.
        current->lines[*source] = *translation;
    }
    return data;
}

std::optional<LanguageData> LanguageData::load(const std::filesystem::path& file,
                                               std::vector<std::string>& warnings) {
    std::vector<std::uint8_t> bytes;
    try {
        bytes = readWholeFile(file);  // refuses a FIFO instead of waiting on it
    } catch (const StorageError&) {
        return std::nullopt;
    }
    // Warnings name only the file name, not the full path.
    return parse(std::string(bytes.begin(), bytes.end()), warnings, file.filename().string());
}

std::string LanguageData::serialize() const {
    std::string out;
    for (const auto& table : tables_) {
        out += "[" + table.id + "]\n";
        // Entries come out in the map's sorted order, not file order. The blank line after each
        // table is skipped again by parse.
        for (const auto& [source, translation] : table.lines)
            out += escapeLanguageText(source) + "=" + escapeLanguageText(translation) + "\n";
        out += "\n";
    }
    return out;
}

int LanguageData::indexOf(std::string_view id) const {
    for (std::size_t i = 0; i < tables_.size(); ++i)
        if (tables_[i].id == id) return static_cast<int>(i);
    return -1;
}

std::string LanguageData::idAt(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= tables_.size()) return {};
    return tables_[static_cast<std::size_t>(index)].id;
}

const LanguageTable* LanguageData::table(std::string_view id) const {
    const int i = indexOf(id);
    return i < 0 ? nullptr : &tables_[static_cast<std::size_t>(i)];
}

LanguageTable& LanguageData::addLanguage(std::string_view id) {
    const int i = indexOf(id);
    // The returned reference stays valid only until the next append, because push_back may
    // reallocate tables_.
    if (i >= 0) return tables_[static_cast<std::size_t>(i)];
    tables_.push_back(LanguageTable{std::string(id), {}});
    return tables_.back();
}

std::string LanguageData::translate(std::string_view id, std::string_view text) const {
    if (const LanguageTable* t = table(id)) {
        auto it = t->lines.find(text);
        // An empty translation falls through to the untranslated text.
        if (it != t->lines.end() && !it->second.empty()) return it->second;
    }
    return std::string(text);
}

}  // namespace orn
