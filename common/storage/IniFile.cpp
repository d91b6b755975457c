/*
 * Reads an INI text into sections kept in file order, each holding its key/value pairs in file
 * order. A section and a key are found through maps from the ASCII lower-case name to the vector
 * position. load reads the whole file and hands it to parse; the read accessors go through find
 * and value, and readString and readInteger fall back to the caller's default.
 */
#include "common/storage/IniFile.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "common/storage/AtomicFile.h"
#include "common/storage/StorageError.h"

namespace orn {

namespace {
std::string_view trim(std::string_view s) {
    const auto ws = " \t\r\n";
    const auto b = s.find_first_not_of(ws);
    if (b == std::string_view::npos) return {};
    return s.substr(b, s.find_last_not_of(ws) - b + 1);
}

// Lower-cases only ASCII A to Z; other bytes, including UTF-8 sequences, stay as they are.
std::string folded(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return out;
}
}  // namespace

IniFile IniFile::load(const std::filesystem::path& path) {
    std::vector<std::uint8_t> bytes;
    try {
        bytes = readWholeFile(path);
    } catch (const StorageError& e) {
        std::error_code ec;
        // A path that does not exist is passed over in silence; every other read failure, such as
        // a dangling link or a path that cannot be inspected, is reported.
        if (std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found)
            std::fprintf(stderr, "%s; its values take their defaults\n", e.what());
        return {};
    }
    return parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

IniFile IniFile::parse(std::string_view text) {
    IniFile ini;
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    Section* current = nullptr;
    while (!text.empty()) {
        const auto nl = text.find('\n');
        std::string_view line = trim(text.substr(0, nl));
        // The last line needs no newline; a trailing '\r' goes with the trim.
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line.front() == '[') {
            const auto close = line.find(']');
            if (close == std::string_view::npos) continue;
            // The name is the trimmed text up to the first ']'; anything after it is ignored.
            const std::string_view name = trim(line.substr(1, close - 1));
            // A repeated header, in any letter case, reopens the first section and keeps its first
            // spelling.
            const auto [at, added] = ini.sectionIndex_.try_emplace(folded(name), ini.sections_.size());
            if (added) ini.sections_.push_back(Section{std::string(name), {}, {}});
            // The pointer is taken after any push_back, so a vector reallocation cannot leave it
            // dangling.
            current = &ini.sections_[at->second];
            continue;
        }
        const auto eq = line.find('=');
        // Lines before the first section and lines without '=' are skipped; a value may itself
        // hold '=', because only the first one splits.
        if (current == nullptr || eq == std::string_view::npos) continue;
        const std::string key(trim(line.substr(0, eq)));
        const std::string val(trim(line.substr(eq + 1)));
        if (key.empty()) continue;
        // A repeated key keeps its first spelling and place but takes the later value, so "A=1"
        // then "a=2" leaves one pair ("A", "2").
        const auto [at, added] = current->index.try_emplace(folded(key), current->values.size());
        if (added) {
            current->values.emplace_back(key, val);
        } else {
            current->values[at->second].second = val;
        }
    }
    return ini;
}

const IniFile::Section* IniFile::find(std::string_view section) const {
    const auto it = sectionIndex_.find(folded(section));
    return it == sectionIndex_.end() ? nullptr : &sections_[it->second];
}

bool IniFile::hasSection(std::string_view section) const { return find(section) != nullptr; }

std::optional<std::string> IniFile::value(std::string_view section, std::string_view key) const {
    if (const Section* s = find(section))
        if (const auto it = s->index.find(folded(key)); it != s->index.end()) return s->values[it->second].second;
    return std::nullopt;
}

std::string IniFile::readString(std::string_view section, std::string_view key, std::string_view def) const {
    auto v = value(section, key);
    return v ? *v : std::string(def);
}

// An optional sign, then "0x", "0X" or "$" for hex, then digits that must fill the rest. For
// example, "-0x10" gives -16, while "12abc", an empty value and an out-of-range number give def.
long long IniFile::readInteger(std::string_view section, std::string_view key, long long def) const {
    auto v = value(section, key);
    if (!v || v->empty()) return def;
    std::string_view s = *v;
    bool neg = false;
    if (s.front() == '-' || s.front() == '+') { neg = s.front() == '-'; s.remove_prefix(1); }
    int base = 10;
    if (s.starts_with("0x") || s.starts_with("0X")) { base = 16; s.remove_prefix(2); }
    else if (s.starts_with("$")) { base = 16; s.remove_prefix(1); }
    long long out = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out, base);
    if (ec != std::errc{} || p != s.data() + s.size()) return def;
    return neg ? -out : out;
}

std::vector<std::pair<std::string, std::string>> IniFile::sectionValues(std::string_view section) const {
    // Returns a copy of the pairs.
    if (const Section* s = find(section)) return s->values;
    return {};
}

}  // namespace orn
