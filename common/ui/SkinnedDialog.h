// The skinned 478 x 292 dialog frame shared by the message dialogs and the key capture dialogs:
// borderless, background image, title, OK (result 1) and Cancel (result 2).
#pragma once

#include <QDialog>

#include "common/ui/SkinButton.h"

class QLabel;

namespace orn::ui {

inline constexpr int kDialogOK = 1;
inline constexpr int kDialogCancel = 2;
inline constexpr int kDialogWidth = 478;
inline constexpr int kDialogHeight = 292;

class TSkinnedDialog : public QDialog {
    Q_OBJECT
public:
    // Loads the style file and, through the image database, "dlg-back.png" and the three
    // "ok-*.png" state images of both buttons.
    explicit TSkinnedDialog(QWidget* parent = nullptr);

    QLabel* ImageBack;
    QLabel* LabelTitle;  // style "wlabel", centred in the top band
    SkinButton* BTNOK;
    SkinButton* BTNCANCEL;

    // Places the dialog over the centre of the host window (or of the screen without one).
    void centreOn(QWidget* host);
    // Runs the dialog modally: 1 after OK, 2 after Cancel or any other way of closing it.
    int execResult();
    // The dialog's message, read by accessibility tools as its description.
    virtual QString messageText() const { return {}; }
};

// The window dialogs centre on when the caller names none: the active window, else the first
// visible ordinary top-level window; nullptr when there is none.
QWidget* dialogHost();

}  // namespace orn::ui
