// doctor: the key combinations the mouse's "Advanced" functions send, and whether this desktop binds
// them. GNOME binds none of Super+D, Super+E and Super+R by default, so those buttons do nothing.
#include <gio/gio.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "tools/ornctl/doctor/DoctorCheck.h"

namespace orn::ornctl {
namespace {

// Pairs one button function with the GSettings schema and key that would bind its keys on GNOME.
// binding is compared against normalised stored values.
struct Combination {
    const char* function;  // as the button menu names it
    const char* keys;      // as people write it
    const char* binding;   // as GSettings writes it, lower case
    const char* schema;
    const char* key;
};

constexpr Combination kCombinations[] = {
    {"Show Desktop", "Super+D", "<super>d", "org.gnome.desktop.wm.keybindings", "show-desktop"},
    {"Open Explorer", "Super+E", "<super>e", "org.gnome.settings-daemon.plugins.media-keys", "home"},
    {"Run", "Super+R", "<super>r", "org.gnome.desktop.wm.keybindings", "panel-run-dialog"},
};

bool gnomeDesktop() {
    // The match is case-insensitive and by substring, so a colon-separated list with GNOME among
    // other entries still counts.
    std::string d = std::getenv("XDG_CURRENT_DESKTOP") ? std::getenv("XDG_CURRENT_DESKTOP") : "";
    std::transform(d.begin(), d.end(), d.begin(), [](unsigned char c) { return std::tolower(c); });
    return d.find("gnome") != std::string::npos;
}

std::string normalised(std::string b) {
    std::transform(b.begin(), b.end(), b.begin(), [](unsigned char c) { return std::tolower(c); });
    // After lower-casing, only the first "<mod4>" is rewritten, so "<Mod4>d" and "<Super>D" both
    // equal "<super>d".
    if (const auto at = b.find("<mod4>"); at != std::string::npos) b.replace(at, 6, "<super>");
    return b;
}

// The bindings of one key as stored (empty entries left out); nothing when the schema or key is
// not installed.
std::optional<std::vector<std::string>> bindings(const char* schemaId, const char* key) {
    // The schema is looked up first so a missing one gives nullopt; g_settings_new with an unknown
    // schema id would abort the program.
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    GSettingsSchema* schema = source ? g_settings_schema_source_lookup(source, schemaId, TRUE) : nullptr;
    if (!schema) return std::nullopt;
    // An installed schema without the key also gives nullopt, because out is engaged only inside
    // the has_key branch. A key with no bindings gives an empty vector.
    std::optional<std::vector<std::string>> out;
    if (g_settings_schema_has_key(schema, key)) {
        GSettings* settings = g_settings_new_full(schema, nullptr, nullptr);
        gchar** values = g_settings_get_strv(settings, key);
        out.emplace();
        for (gchar** v = values; v && *v; ++v)
            if (**v) out->push_back(*v);
        // The strv and the settings object are owned here and freed. The schema reference from the
        // lookup is dropped after the branch.
        g_strfreev(values);
        g_object_unref(settings);
    }
    g_settings_schema_unref(schema);
    return out;
}

std::vector<DoctorFinding> keyCombinations() {
    if (!gnomeDesktop()) return {Fine("only GNOME's key bindings are checked; this session is not GNOME")};
    std::vector<DoctorFinding> findings;
    std::vector<std::string> bound;
    for (const Combination& c : kCombinations) {
        const auto values = bindings(c.schema, c.key);
        // A key counts as bound when any stored value normalises to exactly the expected binding.
        // A missing schema or key falls through to the same problem as an unbound one.
        if (values && std::any_of(values->begin(), values->end(),
                                  [&](const std::string& v) { return normalised(v) == c.binding; })) {
            bound.push_back(std::string(c.keys) + " (" + c.function + ")");
            continue;
        }
        std::string list;
        if (values)
            for (const std::string& v : *values) list += (list.empty() ? "'" : ", '") + v + "'";
        // c.binding[7] is the letter after the seven characters of "<super>", e.g. 'e' for
        // "<super>e", and it is written back as "<Super>e".
        findings.push_back(Problem(
            std::string("the mouse's \"") + c.function + "\" sends " + c.keys + ", which GNOME does not bind, so it "
                "does nothing here",
            std::string("give the button another function, or bind the keys: gsettings set ") + c.schema + " " + c.key +
                " \"[" + list + (list.empty() ? "" : ", ") + "'<Super>" + std::string(1, c.binding[7]) + "']\""));
    }
    if (!bound.empty()) {
        std::string text = "GNOME binds";
        for (std::size_t i = 0; i < bound.size(); ++i) text += (i ? ", " : " ") + bound[i];
        // The list of bound combinations goes first, so the report shows what works before what
        // does not.
        findings.insert(findings.begin(), Fine(text));
    }
    return findings;
}

const RegisterDoctorChecks kKeyCombinationChecks{
    {60, "key combinations", keyCombinations},
};

}  // namespace
}  // namespace orn::ornctl
