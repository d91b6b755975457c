/*
 * Turns a macro's name into the name of its own ".macro" file and moves single macro records
 * between such files and memory as the raw bytes of TMACROKEYINFO. Loading reads one file back
 * into a record. Saving writes each record of a list to the folder under its derived name and
 * returns the paths it wrote.
 */
#include "macros/MacroFiles.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <system_error>

#include "common/records/WideText.h"
#include "common/storage/AtomicFile.h"
#include "common/storage/StorageError.h"
#include "macros/uiMacroClass.h"

namespace orn {

// NUL characters are replaced as well as "/": "a/b" gives "a_b.macro". Because of this, two
// different names can map to one file name.
std::optional<std::string> macroFileName(std::u16string_view macroName) {
    if (macroName.empty() || macroName == u"." || macroName == u"..") return std::nullopt;
    std::u16string safe(macroName);
    for (char16_t& c : safe) {
        if (c == u'/' || c == 0) c = u'_';
    }
    return utf16ToUtf8(safe) + ".macro";
}

// A missing file gives an all-zero record rather than an error. A failed lookup throws
// StorageError.
TMACROKEYINFO TuiMacroClass::LoadMacroFromFile(const std::filesystem::path& AMacroFile) {
    TMACROKEYINFO rec{};
    std::error_code ec;
    const bool exists = std::filesystem::exists(AMacroFile, ec);
    if (ec) throw StorageError("cannot look up the macro file \"" + AMacroFile.string() + "\": " + ec.message());
    if (!exists) return rec;
    // Only the record's size is read; a shorter file leaves the rest zero.
    std::uint8_t buf[sizeof(TMACROKEYINFO)] = {};
    readFileInto(AMacroFile, buf);
    std::memcpy(&rec, buf, sizeof rec);
    return rec;
}

// Later records whose names map to the same file overwrite the earlier file, and that path then
// appears twice in the result.
std::vector<std::filesystem::path> TuiMacroClass::SaveMacroKeyInfoListToMacroFiles(
    const TMACROKEYINFOLIST& AMacroKeyInfoList, const std::filesystem::path& AMacroPath) {
    std::vector<std::filesystem::path> written;
    // Capping at kMacrosPerList keeps an oversized count from indexing past MacroInfos.
    const int n = std::min<int>(AMacroKeyInfoList.nMacroInfoCount, kMacrosPerList);
    for (int i = 0; i < n; ++i) {
        const TMACROKEYINFO& rec = AMacroKeyInfoList.MacroInfos[i];
        const std::optional<std::string> name = macroFileName(wideText(rec.szMacroName));
        if (!name) continue;
        std::error_code ec;
        // Reached only for a record with a usable name, so a list whose names are all refused
        // creates no folder.
        std::filesystem::create_directories(AMacroPath, ec);
        if (ec) {
            throw StorageError("cannot create the macro folder \"" + AMacroPath.string() +
                               "\": " + ec.message());
        }
        const std::filesystem::path file = AMacroPath / *name;
        writeFileAtomically(file, std::span(reinterpret_cast<const std::uint8_t*>(&rec), sizeof rec));
        written.push_back(file);
    }
    return written;
}

}  // namespace orn
