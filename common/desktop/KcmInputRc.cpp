/*
 * Builds KConfig group headers for per-device libinput groups and rewrites a KConfig file's text
 * with a set of keys in one group. SetKConfigEntries walks the lines once: it replaces matching
 * keys inside the target group, adds the missing ones when the group ends, and appends the group
 * at the end when it never appears.
 */
#include "common/desktop/KcmInputRc.h"

#include <sstream>

namespace orn {

std::string LibinputGroupHeader(unsigned vendor, unsigned product, const std::string& name) {
    // KConfig escapes the brackets of a group name inside the header.
    std::string escaped;
    for (char c : name) {
        // For example, the name A[1] becomes A\x5b1\x5d inside the header.
        if (c == '[') escaped += "\\x5b";
        else if (c == ']') escaped += "\\x5d";
        else escaped += c;
    }
    return "[Libinput][" + std::to_string(vendor) + "][" + std::to_string(product) + "][" + escaped + "]";
}

std::string SetKConfigEntries(const std::string& text, const std::string& header,
                              const std::vector<std::pair<std::string, std::string>>& entries) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);

    // done[i] marks entries already written, so flush adds each missing key only once, even when
    // the header occurs twice; keys present in the group are rewritten in place wherever they
    // occur.
    std::vector<bool> done(entries.size(), false);
    std::vector<std::string> out;
    bool inGroup = false;
    auto flush = [&] {
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (!done[i]) out.push_back(entries[i].first + "=" + entries[i].second), done[i] = true;
    };
    bool found = false;
    for (const std::string& line : lines) {
        // Any line that starts with '[' ends the current group; the header must match exactly, so
        // a spelling that differs counts as missing and a new group is appended.
        if (!line.empty() && line[0] == '[') {
            if (inGroup) {
                // The group's new keys go before the blank lines that end it.
                std::vector<std::string> blanks;
                while (!out.empty() && out.back().empty()) blanks.push_back(out.back()), out.pop_back();
                flush();
                out.insert(out.end(), blanks.begin(), blanks.end());
            }
            inGroup = line == header;
            found = found || inGroup;
            out.push_back(line);
            continue;
        }
        if (inGroup) {
            const auto eq = line.find('=');
            const std::string key = eq == std::string::npos ? std::string() : line.substr(0, eq);
            bool replaced = false;
            for (std::size_t i = 0; i < entries.size(); ++i)
                if (!key.empty() && key == entries[i].first) {
                    out.push_back(key + "=" + entries[i].second);
                    done[i] = replaced = true;
                }
            if (replaced) continue;
        }
        out.push_back(line);
    }
    // When the target group runs to the end of the file, its missing keys go last, after any blank
    // lines it ends with.
    if (inGroup) flush();
    if (!found) {
        if (!out.empty() && !out.back().empty()) out.push_back("");
        out.push_back(header);
        flush();
    }
    std::string result;
    for (const std::string& l : out) result += l + "\n";
    return result;
}

}  // namespace orn
