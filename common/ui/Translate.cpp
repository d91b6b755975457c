/*
 * Holds the current language table and identifier in one function-local static. setCurrentLanguage
 * replaces both, and every Translate call reads them. The QString overload converts around the
 * string lookup.
 */
#include "common/ui/Translate.h"

namespace orn::ui {

namespace {

// User-interface thread only, like every caller of the lookup.
struct State {
    std::shared_ptr<const LanguageData> data;
    std::string languageId;
};

State& state() {
    static State s;
    return s;
}

}  // namespace

std::string Translate(std::string_view text) {
    const State& s = state();
    // Before any table is set, texts pass through unchanged.
    if (!s.data) return std::string(text);
    return s.data->translate(s.languageId, text);
}

QString Translate(const QString& text) {
    // Empty texts skip the round trip through std::string.
    if (text.isEmpty() || !state().data) return text;
    return QString::fromStdString(Translate(std::string_view(text.toStdString())));
}

void setCurrentLanguage(std::shared_ptr<const LanguageData> data, const std::string& languageId) {
    state().data = std::move(data);
    state().languageId = languageId;
}

std::string currentLanguageId() { return state().languageId; }

}  // namespace orn::ui
