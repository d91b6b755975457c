// The actions of the INFO page: the manual from config.ini's [HelpFiles], and the web sites.
// Everything is handed to the desktop's opener (xdg-open through QDesktopServices).
#pragma once

#include <QString>
#include <QUrl>

#include <filesystem>
#include <functional>

#include "common/ui/HelpFileLookup.h"

namespace orn::ui {

// Replaces the opener (tests record the URLs instead of starting programs); an empty function
// restores QDesktopServices::openUrl.
void setUrlOpener(std::function<bool(const QUrl&)> opener);

// Open manual (BSBTNOPENMANUALClick): the language's file under the program folder, else the
// value itself. The help button (BtnHelpClick) passes allowBareValue = false. programFolder
// defaults to the folder that holds config.ini. Returns false when nothing was opened; `failed`,
// when given, is called later if the desktop's opener found no program for it.
bool OpenManual(const HelpFileList& helpFiles, const QString& languageId, bool allowBareValue = true,
                const std::filesystem::path& programFolder = {}, const std::function<void()>& failed = {});
// Open support site / company site: an address given as text.
bool OpenAddress(const QString& address, const std::function<void()>& failed = {});

}  // namespace orn::ui
