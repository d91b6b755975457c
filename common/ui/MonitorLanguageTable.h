// The monitor's own two-language table, used when "ui.local" is missing.
#pragma once

#include "common/ui/LanguageData.h"

namespace orn {

// Languages "US" and "CH", in that order so that a stored language position means the same
// language as in "ui.local" (0 English, 1 Simplified Chinese). Covers every text the monitor
// shows: tray menu, tray hint, application title, about page and the notices.
const LanguageData& monitorBuiltInLanguages();

}  // namespace orn
