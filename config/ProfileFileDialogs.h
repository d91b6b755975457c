// "Load File" and "Save As" of the profile bar: the desktop's file dialogs around the profile
// file routines of the storage layer.
#pragma once

#include <QString>

#include <functional>
#include <string>

class QWidget;

namespace orn {

class TDM;

inline constexpr char kProfileFileDialogFilter[] = "Gaming Profile (*.gpf)";

// Asks for a file: save = true for a save dialog. Returns the chosen path, empty when cancelled.
using ProfileFileChooser = std::function<QString(QWidget* parent, bool save, const QString& initialFolder)>;
// Replaces the desktop's dialogs (tests); an empty function restores them.
void setProfileFileChooser(ProfileFileChooser chooser);
// Where the plain permission message goes; an empty function restores the message box.
void setProfileFileMessage(std::function<void(QWidget* parent, const QString& text)> message);

// A LoadProfileFileResult: 1 loaded into the current slot, 2 cancelled, 3 the file's version is
// not the expected one, and the refusals of LoadProfileFileFromPath (*damage names a damaged field).
int LoadProfileFile(QWidget* parent, TDM& dm, const QString& initialFolder, std::string* damage = nullptr);
// True when the current profile was written to the chosen file; false when cancelled or the
// folder is not writable (after telling the user).
bool SaveProfileFileAs(QWidget* parent, TDM& dm, const QString& initialFolder);

}  // namespace orn
