// Factory defaults of the stored records. Each handler writes only the fields it owns; every other
// byte keeps its previous content (the manager zero-fills a stream before its first restore).
// Handlers are pure apart from the folders the settings-group default creates, and take "now" as
// an argument, so that defaults come out byte-identical whatever the order of restores.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/records/Records.h"
#include "common/storage/ConfigOptions.h"

namespace orn {

// Local date and time as days since 1899-12-30, the fraction being the time of day.
double NowAsDateTime();

// Game profile of slot 0..4 (slot 0 also serves the default game profile).
void RestoreGameProfileDefaults(TMouseProfileInfo& p, int slot, double now);
// The test profile: clears the whole record first.
void RestoreTestProfileDefaults(TMouseProfileInfo& p, double now);
// Settings group: names and folders of the five slots; creates each slot's FilePath and MacroPath
// folder (one level) when missing and throws StorageError when that fails. `profileFolder` ends
// with '/'.
void RestoreSettingGroupDefaults(TProfileSettingGroup& g, const TOptionsFromConfigFile& options,
                                 const std::string& profileFolder);
// All-settings record; `langId` is a four-hex-digit language identifier such as "0804".
void RestoreAllSettingsDefaults(TALLGAMESINFO& a, std::string_view langId);

// Stream forms used as OnRestoreToDefault handlers. A stream shorter than its record is first
// grown with zero bytes to the record's size, so a handler never writes past the stream.
void RestoreGameProfileStream(std::vector<std::uint8_t>& stream, int slot, double now);
// Does nothing on an empty stream.
void RestoreTestProfileStream(std::vector<std::uint8_t>& stream, double now);
void RestoreSettingGroupStream(std::vector<std::uint8_t>& stream, const TOptionsFromConfigFile& options,
                               const std::string& profileFolder);
void RestoreAllSettingsStream(std::vector<std::uint8_t>& stream, std::string_view langId);

// Working-copy resets (no write-back).
void RestoreToDefaultCPISetting(TMouseProfileInfo& p);
void RestoreToDefaultLightAndReportAdvancedSetting(TMouseProfileInfo& p);

// The four upper-case hex digits of the language identifier of a POSIX locale name
// ("zh_CN.UTF-8" -> "0804", "zh_TW" -> "0404", "en_US" -> "0409", "de_DE@euro" -> "0407").
// "C", "POSIX", empty and unknown names give "0409".
std::string LangIDFromLocaleName(std::string_view locale);
// The user's language from LC_ALL, LC_MESSAGES, LANG (the first one set and not empty).
std::string GetSystemDefaultLangID();
// Position in the language list: 1 for "0804", 2 for "0404", else 0.
Byte LanguagePositionOfLangID(std::string_view langId);

}  // namespace orn
