/*
 * Reads, writes and compares the fixed-width set names of the macro database records, and checks a
 * loaded image's stored counts against the array sizes its records have, reporting the first count
 * that overflows as a readable message.
 */
#include "macros/MacroSetDb.h"

#include <algorithm>

#include "common/records/WideText.h"

namespace orn {

std::u16string macroSetName(const TuiMacroListOfMacroSet& set) {
    return wideText(set.MacroSetName);
}

void setMacroSetName(TuiMacroListOfMacroSet& set, std::u16string_view name) {
    // Input longer than 30 units is cut here too, so the write never runs past the name array.
    const std::size_t n = std::min<std::size_t>(name.size(), kSetRecordNameUnits);
    for (std::size_t i = 0; i < n; ++i) set.MacroSetName[i] = name[i];
    if (n < kSetRecordNameUnits) set.MacroSetName[n] = 0;
}

bool sameMacroSetName(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    // Subtracting 32 maps 'a'..'z' onto 'A'..'Z', so "jump" and "JUMP" match, while any other unit
    // must be equal as it stands.
    auto fold = [](char16_t c) -> char16_t { return (c >= u'a' && c <= u'z') ? c - 32 : c; };
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (fold(a[i]) != fold(b[i])) return false;
    }
    return true;
}

std::optional<std::string> macroSetDbProblem(const TuiMacroSetDb& db) {
    if (db.MacroSetArrayCount > kMacroSetsMax) {
        return std::to_string(db.MacroSetArrayCount) + " macro sets stored, at most " +
               std::to_string(kMacroSetsMax) + " fit";
    }
    // The check goes set by set, then macro by macro, and returns the first overflow it finds;
    // messages number sets and macros from 1.
    for (int s = 0; s < db.MacroSetArrayCount; ++s) {
        const TuiMacroListOfMacroSet& set = db.MacroSetArrays[s];
        if (set.MacroArrayCount > kMacrosPerList) {
            return "macro set " + std::to_string(s + 1) + " holds " +
                   std::to_string(set.MacroArrayCount) + " macros, at most " +
                   std::to_string(kMacrosPerList) + " are allowed";
        }
        for (int m = 0; m < set.MacroArrayCount; ++m) {
            const Integer count = set.MacroArrays[m].MacroListCount;
            // The action count is signed, so a negative stored value is refused as well.
            if (count < 0 || count > kMacroActionsMax) {
                return "macro " + std::to_string(m + 1) + " of macro set " + std::to_string(s + 1) +
                       " holds " + std::to_string(count) + " actions, at most " +
                       std::to_string(kMacroActionsMax) + " fit";
            }
        }
    }
    return std::nullopt;
}

}  // namespace orn
