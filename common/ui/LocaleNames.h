// Language identifiers ("0409", "0804", "0404": four upper-case hex digits of a Windows LCID's
// language part) and their locale names, from ICU.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orn {

struct LocaleEntry {
    std::string languageId;     // "0804"
    std::string localeName;     // ICU name, "zh_Hans_CN"
    std::string nativeName;     // language (and script) named in itself: "中文（简体）"
    std::string localizedName;  // the same named in the process's default locale
};

// One entry per locale ICU knows that has a language identifier, in ICU's order. Built once per
// process (the data cannot change while it runs).
const std::vector<LocaleEntry>& localeTable();
// The first entry with that identifier (case-insensitive hex), nullptr when none.
const LocaleEntry* findLocaleEntry(std::string_view languageId);
// Native name of the first locale with that identifier; empty when none.
std::string nativeLanguageName(std::string_view languageId);

// The user's default language identifier (LC_ALL, LC_MESSAGES, LANG), "0409" when unknown.
std::string osDefaultLanguageId();

}  // namespace orn
