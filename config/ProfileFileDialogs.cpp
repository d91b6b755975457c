/*
 * Puts a file choice around the storage layer's profile file routines. choose uses an installed
 * chooser when one is set, otherwise the desktop's open dialog or a save dialog with the profile
 * filter. Two function-local statics hold the replaceable chooser and the permission message sink;
 * the setters replace them, and an empty function brings back the defaults. An empty path counts
 * as cancellation in both load and save.
 */
#include "config/ProfileFileDialogs.h"

#include <QFileDialog>
#include <QMessageBox>

#include "common/storage/ProfileFiles.h"

namespace orn {

namespace {

// Created on the first call and shared by every caller; an empty function means the desktop's
// dialogs are used.
ProfileFileChooser& chooser() {
    static ProfileFileChooser c;
    return c;
}

std::function<void(QWidget*, const QString&)>& message() {
    static std::function<void(QWidget*, const QString&)> m;
    return m;
}

QString withSeparator(const QString& folder) {
    // For example, "/home/u" becomes "/home/u/", while "" and "/x/" stay as they are.
    return folder.isEmpty() || folder.endsWith('/') ? folder : folder + '/';
}

QString choose(QWidget* parent, bool save, const QString& folder) {
    if (chooser()) return chooser()(parent, save, withSeparator(folder));
    const QString filter = QString::fromUtf8(kProfileFileDialogFilter);
    if (!save) return QFileDialog::getOpenFileName(parent, QString(), withSeparator(folder), filter);
    QFileDialog dialog(parent, QString(), withSeparator(folder), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without an extension, such as "game", is saved as "game.gpf".
    dialog.setDefaultSuffix(QStringLiteral("gpf"));
    // A rejected dialog or an empty selection yields an empty path, which callers treat as
    // cancelled.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().first();
}

}  // namespace

void setProfileFileChooser(ProfileFileChooser c) { chooser() = std::move(c); }
void setProfileFileMessage(std::function<void(QWidget*, const QString&)> m) { message() = std::move(m); }

int LoadProfileFile(QWidget* parent, TDM& dm, const QString& initialFolder, std::string* damage) {
    const QString file = choose(parent, false, initialFolder);
    if (file.isEmpty()) return kProfileFileCancelled;
    return LoadProfileFileFromPath(dm, file.toStdString(), nullptr, damage);
}

bool SaveProfileFileAs(QWidget* parent, TDM& dm, const QString& initialFolder) {
    QString file = choose(parent, true, initialFolder);
    if (file.isEmpty()) return false;
    // Only NoPermission is reported; any other result makes the function return true.
    if (SaveProfileFileToPath(dm, file.toStdString()) == SaveProfileFileResult::NoPermission) {
        const QString text = QString::fromUtf8(kNoPermissionToSaveText);
        if (message()) {
            message()(parent, text);
        } else {
            QMessageBox::warning(parent, QString(), text);
        }
        return false;
    }
    return true;
}

}  // namespace orn
