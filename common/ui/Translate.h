// The program-wide translation lookup through which every user-visible text passes.
#pragma once

#include <QString>

#include <memory>
#include <string>
#include <string_view>

#include "common/ui/LanguageData.h"

namespace orn::ui {

// The text in the current language's table; the text unchanged when there is no entry.
QString Translate(const QString& text);
std::string Translate(std::string_view text);

// The current table: set by TuiLanguage when its language changes.
void setCurrentLanguage(std::shared_ptr<const LanguageData> data, const std::string& languageId);
std::string currentLanguageId();

}  // namespace orn::ui
