/*
 * Builds a table from ICU's available locales, once per process. Each entry pairs a locale with a
 * four-digit hex identifier taken from its LCID. It also holds two names for the locale's language
 * (and, for Chinese, its script): one in that language itself and one in the process's default
 * locale. Lookups scan the cached table in ICU's order after upper-casing the query.
 * osDefaultLanguageId reads a storage call when built with one, else the locale environment
 * variables.
 */
#include "common/ui/LocaleNames.h"

#include <unicode/uloc.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>

#ifdef ORN_HAVE_STORAGE_LANGID
#include "common/storage/FactoryDefaults.h"
#else
#include <cstdlib>
#endif

namespace orn {

namespace {

// Returns the display name in UTF-8, or empty when ICU fails or the name is empty. A name too long
// for the 256-unit buffer makes ICU report failure, so it also gives empty. The 1024-byte output
// has room for the UTF-8 of 256 UTF-16 units.
std::string displayName(const char* locale, const char* inLocale) {
    std::array<UChar, 256> wide{};
    UErrorCode err = U_ZERO_ERROR;
    const int32_t len = uloc_getDisplayName(locale, inLocale, wide.data(),
                                            static_cast<int32_t>(wide.size()), &err);
    if (U_FAILURE(err) || len <= 0) return {};
    std::array<char, 1024> utf8{};
    err = U_ZERO_ERROR;
    int32_t outLen = 0;
    u_strToUTF8(utf8.data(), static_cast<int32_t>(utf8.size()), &outLen, wide.data(), len, &err);
    if (U_FAILURE(err)) return {};
    return std::string(utf8.data(), static_cast<std::size_t>(outLen));
}

// Language plus script ("zh_Hans"), so that the two Chinese scripts get different names.
std::string languageAndScript(const char* locale) {
    std::array<char, ULOC_FULLNAME_CAPACITY> full{};
    UErrorCode err = U_ZERO_ERROR;
    // Likely subtags supply the script a bare locale lacks, e.g. "zh_CN" becomes "zh_Hans_CN". If
    // ICU fails, the locale as given is used.
    uloc_addLikelySubtags(locale, full.data(), static_cast<int32_t>(full.size()), &err);
    const char* source = U_FAILURE(err) ? locale : full.data();
    std::array<char, ULOC_LANG_CAPACITY> lang{};
    std::array<char, ULOC_SCRIPT_CAPACITY> script{};
    err = U_ZERO_ERROR;
    uloc_getLanguage(source, lang.data(), static_cast<int32_t>(lang.size()), &err);
    err = U_ZERO_ERROR;
    uloc_getScript(source, script.data(), static_cast<int32_t>(script.size()), &err);
    // Only "zh" keeps its script, so "zh_Hant_TW" gives "zh_Hant" while "en_Latn_US" gives "en".
    std::string out = lang.data();
    // A script is only worth naming where a language is written in more than one.
    if (script[0] != '\0' && out == "zh") out += std::string("_") + script.data();
    return out;
}

std::string hexId(uint32_t lcid) {
    char buf[8];
    // Keeps the low 16 bits as four upper-case hex digits, e.g. 0x0804 gives "0804". The upper
    // case matters because findLocaleEntry compares against an upper-cased query.
    std::snprintf(buf, sizeof buf, "%04X", static_cast<unsigned>(lcid & 0xFFFF));
    return buf;
}

std::vector<LocaleEntry> buildTable() {
    std::vector<LocaleEntry> out;
    const int32_t count = uloc_countAvailable();
    const char* defaultLocale = uloc_getDefault();
    out.reserve(static_cast<std::size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        const char* name = uloc_getAvailable(i);
        const uint32_t lcid = uloc_getLCID(name);
        // Neutral languages (no sub-language, e.g. plain "en") have no identifier of the form
        // the programs use.
        if ((lcid & 0xFFFF) == 0 || (lcid & 0xFC00) == 0) continue;
        const std::string base = languageAndScript(name);
        // Both names come from the reduced language-and-script name, not the full locale, so
        // regional locales of one language get the same names. Entries may share an identifier,
        // which is why lookups take the first.
        out.push_back(LocaleEntry{hexId(lcid), name, displayName(base.c_str(), base.c_str()),
                                  displayName(base.c_str(), defaultLocale)});
    }
    return out;
}

std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

const std::vector<LocaleEntry>& localeTable() {
    // Built on the first call only. The language guarantees a single initialisation even when
    // several threads call at once.
    static const std::vector<LocaleEntry> table = buildTable();
    return table;
}

const LocaleEntry* findLocaleEntry(std::string_view languageId) {
    // Upper-cases the query so that "0c0a" matches a stored "0C0A".
    const std::string id = upper(languageId);
    const auto& table = localeTable();
    auto it = std::find_if(table.begin(), table.end(),
                           [&](const LocaleEntry& e) { return e.languageId == id; });
    return it == table.end() ? nullptr : &*it;
}

std::string nativeLanguageName(std::string_view languageId) {
    const LocaleEntry* e = findLocaleEntry(languageId);
    return e ? e->nativeName : std::string{};
}

std::string osDefaultLanguageId() {
#ifdef ORN_HAVE_STORAGE_LANGID
    return GetSystemDefaultLangID();
#else
    // Variables are tried in this order, and only the first non-empty one is used. A set but
    // unusable value does not fall through to the next variable.
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(var);
        if (value == nullptr || *value == '\0') continue;
        std::string name(value);
        // Drops the codeset and modifier, e.g. "de_DE.UTF-8@euro" becomes "de_DE", a form
        // uloc_getLCID understands.
        name = name.substr(0, name.find_first_of(".@"));
        const uint32_t lcid = uloc_getLCID(name.c_str());
        // An LCID with no sub-language bits, including 0 for an unknown name, falls back to
        // "0409". So does an environment with none of the variables set.
        return (lcid & 0xFC00) != 0 ? hexId(lcid) : std::string("0409");
    }
    return "0409";
#endif
}

}  // namespace orn
