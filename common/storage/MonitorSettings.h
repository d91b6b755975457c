// The settings of the monitor's desktop features: on-screen notices and automatic profiles per
// application. They live under the profile key as values of their own; the profile records'
// reserved fields for the same features stay untouched, so profile files keep their bytes.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/storage/RegistryStore.h"

namespace orn {

inline constexpr const char* kShowNoticesValueName = "ShowNotices";          // DWORD 0/1
inline constexpr const char* kAutoProfileValueName = "AutoProfile";          // DWORD 0/1
inline constexpr const char* kAutoProfileRulesValueName = "AutoProfileRules";  // binary, see below

// "While Application is focused, use profile slot Profile (0..4)". Application is a desktop
// identity (window class, app id or executable name) and compares ignoring ASCII case.
struct AutoProfileRule {
    std::string Application;
    int Profile = 0;
    bool operator==(const AutoProfileRule&) const = default;
};

struct TMonitorSettings {
    bool ShowNotices = true;
    bool AutoProfile = true;
    std::vector<AutoProfileRule> Rules;  // one per application, in the order they were added
};

// The rules' stored form: UTF-8 lines "N<TAB>APPLICATION\n", N the slot digit 0..4.
std::string EncodeAutoProfileRules(const std::vector<AutoProfileRule>& rules);
// Lines that do not have that form are skipped, as is a second rule for the same application.
std::vector<AutoProfileRule> DecodeAutoProfileRules(std::string_view text);

// Empty when the name can be a rule's application, else why not.
std::optional<std::string> CheckApplicationName(std::string_view name);
bool SameApplication(std::string_view a, std::string_view b);

// Adds a rule, or changes the profile of the rule for the same application. Returns false (and
// changes nothing) for an unusable name or slot.
bool SetAutoProfileRule(std::vector<AutoProfileRule>& rules, std::string_view application, int profile);
// Returns whether a rule was removed.
bool RemoveAutoProfileRule(std::vector<AutoProfileRule>& rules, std::string_view application);

// Missing values give the defaults. `key` is the profile key (TOptionsFromConfigFile).
TMonitorSettings LoadMonitorSettings(RegistryStore& store, std::string_view key);
// Writes only the values that differ from what is stored.
void SaveMonitorSettings(RegistryStore& store, std::string_view key, const TMonitorSettings& settings);
// `stored` with the changes `edited` makes to `base`, setting by setting and rule by rule (by
// application): a rule added, moved to another profile or removed; everything else as stored.
TMonitorSettings MergeMonitorSettings(const TMonitorSettings& stored, const TMonitorSettings& base,
                                      const TMonitorSettings& edited);
// Stores the changes `edited` makes to `base` (the settings as the editor loaded them) onto what
// is stored now, reading and writing in one store transaction, so what other programs changed
// meanwhile in other settings and rules survives. Returns the settings as stored afterwards.
TMonitorSettings SaveMonitorSettingsChange(RegistryStore& store, std::string_view key, const TMonitorSettings& base,
                                           const TMonitorSettings& edited);
// Reads what is stored now, lets `change` edit it and writes only what it changed, so that what
// another program stored meanwhile stays. Returns the settings as stored afterwards.
TMonitorSettings UpdateMonitorSettings(RegistryStore& store, std::string_view key,
                                       const std::function<void(TMonitorSettings&)>& change);

}  // namespace orn
