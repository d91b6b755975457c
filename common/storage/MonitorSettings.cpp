/*
 * Keeps the notice and auto-profile flags and the application-to-profile rules under one registry
 * key. Rules are stored as one binary value of lines "digit TAB application", and decoding drops
 * malformed, invalid and duplicate lines. SaveMonitorSettings writes only values that differ from
 * the stored ones. SaveMonitorSettingsChange merges an edit against its base into the stored
 * settings, and UpdateMonitorSettings applies a callback; each does its load, change and save
 * inside one store.transaction call.
 */
#include "common/storage/MonitorSettings.h"

#include <algorithm>

namespace orn {

namespace {
constexpr std::size_t kMaxApplicationBytes = 255;

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// A stored zero is false and any other number true; a missing value gives fallback.
bool readFlag(RegistryStore& store, std::string_view key, const char* name, bool fallback) {
    const auto v = store.readDword(key, name);
    return v ? *v != 0 : fallback;
}
}  // namespace

// Equal only with equal byte length and matching bytes, ignoring ASCII letter case.
bool SameApplication(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) { return lower(x) == lower(y); });
}

// Returns the reason a name is refused, or nullopt when it is accepted. The length is in bytes,
// and bytes from 0x80 up, such as UTF-8, pass the control test.
std::optional<std::string> CheckApplicationName(std::string_view name) {
    if (name.empty()) return "the application name is empty";
    if (name.size() > kMaxApplicationBytes)
        return "the application name is longer than " + std::to_string(kMaxApplicationBytes) + " bytes";
    if (std::ranges::any_of(name, [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }))
        return "the application name holds a control character";
    if (name.front() == ' ' || name.back() == ' ') return "the application name starts or ends with a blank";
    return std::nullopt;
}

std::string EncodeAutoProfileRules(const std::vector<AutoProfileRule>& rules) {
    std::string out;
    for (const AutoProfileRule& r : rules) {
        // The profile is written as a single digit, so {2, "game.exe"} encodes as "2\tgame.exe\n";
        // the range 0 to 4 is kept by SetAutoProfileRule and DecodeAutoProfileRules.
        out += static_cast<char>('0' + r.Profile);
        out += '\t';
        out += r.Application;
        out += '\n';
    }
    return out;
}

std::vector<AutoProfileRule> DecodeAutoProfileRules(std::string_view text) {
    std::vector<AutoProfileRule> rules;
    while (!text.empty()) {
        const auto end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // A line must be a digit 0 to 4, a tab and at least one byte of name; a CRLF line fails
        // the name check because of its '\r'.
        if (line.size() < 3 || line[0] < '0' || line[0] > '4' || line[1] != '\t') continue;
        const std::string_view app = line.substr(2);
        if (CheckApplicationName(app)) continue;
        // Of two lines naming the same application in any letter case, the first one wins.
        if (std::ranges::any_of(rules, [&](const AutoProfileRule& r) { return SameApplication(r.Application, app); }))
            continue;
        rules.push_back({std::string(app), line[0] - '0'});
    }
    return rules;
}

// Returns false and changes nothing for a profile outside 0 to 4 or a refused name. A match in any
// letter case takes the new profile but keeps its stored spelling; otherwise the rule is appended.
bool SetAutoProfileRule(std::vector<AutoProfileRule>& rules, std::string_view application, int profile) {
    if (profile < 0 || profile > 4 || CheckApplicationName(application)) return false;
    for (AutoProfileRule& r : rules)
        if (SameApplication(r.Application, application)) {
            r.Profile = profile;
            return true;
        }
    rules.push_back({std::string(application), profile});
    return true;
}

bool RemoveAutoProfileRule(std::vector<AutoProfileRule>& rules, std::string_view application) {
    return std::erase_if(rules, [&](const AutoProfileRule& r) { return SameApplication(r.Application, application); }) >
           0;
}

// Starts from the default-constructed settings, so a missing value keeps its default.
TMonitorSettings LoadMonitorSettings(RegistryStore& store, std::string_view key) {
    TMonitorSettings s;
    s.ShowNotices = readFlag(store, key, kShowNoticesValueName, s.ShowNotices);
    s.AutoProfile = readFlag(store, key, kAutoProfileValueName, s.AutoProfile);
    if (const auto bytes = store.readBinary(key, kAutoProfileRulesValueName))
        s.Rules = DecodeAutoProfileRules(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    return s;
}

void SaveMonitorSettings(RegistryStore& store, std::string_view key, const TMonitorSettings& settings) {
    // Compares with what is stored now, so an unchanged value is not written.
    const TMonitorSettings stored = LoadMonitorSettings(store, key);
    if (stored.ShowNotices != settings.ShowNotices)
        store.writeDword(key, kShowNoticesValueName, settings.ShowNotices ? 1 : 0);
    if (stored.AutoProfile != settings.AutoProfile)
        store.writeDword(key, kAutoProfileValueName, settings.AutoProfile ? 1 : 0);
    const std::string text = EncodeAutoProfileRules(settings.Rules);
    const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    // An empty rule list does not create a value that was never stored, but it does empty one that
    // exists.
    if (text.empty() && !store.valueExists(key, kAutoProfileRulesValueName)) return;
    if (!store.holdsBytes(key, kAutoProfileRulesValueName, bytes)) store.writeBinary(key, kAutoProfileRulesValueName, bytes);
}

// Three-way merge: starts from stored and applies only what differs between base and edited, so
// changes others stored since base survive. For example, base {a:1}, edited {a:2} and stored {a:1,
// b:3} give {a:2, b:3}.
TMonitorSettings MergeMonitorSettings(const TMonitorSettings& stored, const TMonitorSettings& base,
                                      const TMonitorSettings& edited) {
    TMonitorSettings out = stored;
    if (edited.ShowNotices != base.ShowNotices) out.ShowNotices = edited.ShowNotices;
    if (edited.AutoProfile != base.AutoProfile) out.AutoProfile = edited.AutoProfile;
    auto find = [](const std::vector<AutoProfileRule>& rules, std::string_view app) -> const AutoProfileRule* {
        for (const AutoProfileRule& r : rules)
            if (SameApplication(r.Application, app)) return &r;
        return nullptr;
    };
    for (const AutoProfileRule& r : base.Rules)
        if (!find(edited.Rules, r.Application)) RemoveAutoProfileRule(out.Rules, r.Application);
    for (const AutoProfileRule& r : edited.Rules) {
        const AutoProfileRule* before = find(base.Rules, r.Application);
        // Rules the edit left equal to base are skipped, so the stored version of them stays.
        if (before && *before == r) continue;
        // Changed in place (a new spelling of the application too), so the rules keep their order.
        auto it = std::find_if(out.Rules.begin(), out.Rules.end(),
                               [&](const AutoProfileRule& o) { return SameApplication(o.Application, r.Application); });
        if (it == out.Rules.end())
            out.Rules.push_back(r);
        else
            *it = r;
    }
    return out;
}

TMonitorSettings SaveMonitorSettingsChange(RegistryStore& store, std::string_view key, const TMonitorSettings& base,
                                           const TMonitorSettings& edited) {
    TMonitorSettings result;
    store.transaction([&] {
        // The merge uses the settings loaded inside the transaction, and the returned value is
        // what was saved.
        result = MergeMonitorSettings(LoadMonitorSettings(store, key), base, edited);
        SaveMonitorSettings(store, key, result);
    });
    return result;
}

TMonitorSettings UpdateMonitorSettings(RegistryStore& store, std::string_view key,
                                       const std::function<void(TMonitorSettings&)>& change) {
    TMonitorSettings s;
    store.transaction([&] {
        s = LoadMonitorSettings(store, key);
        // The callback sees the freshly loaded settings, and whatever it leaves is saved and
        // returned.
        change(s);
        SaveMonitorSettings(store, key, s);
    });
    return s;
}

}  // namespace orn
