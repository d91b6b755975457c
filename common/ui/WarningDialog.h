// The two skinned message dialogs every warning and yes/no question of the programs goes
// through. Results: 1 for OK, 2 for Cancel (also when the dialog is closed otherwise).
#pragma once

#include <QDialog>
#include <QString>

#include "common/ui/SkinButton.h"

class QLabel;

namespace orn::ui {

inline constexpr int kDialogOK = 1;
inline constexpr int kDialogCancel = 2;

// 478 x 292, borderless, background, title, warning icon, text, OK and Cancel.
class TFrmDialog : public QDialog {
    Q_OBJECT
public:
    explicit TFrmDialog(QWidget* parent = nullptr);

    QLabel* ImageBack;
    QLabel* LabelTitle;
    QWidget* Btnimage;
    QLabel* LabelText;
    SkinButton* BTNOK;
    SkinButton* BTNCANCEL;

    // Places the dialog over the centre of the host window (or of the screen without one).
    void centreOn(QWidget* host);

protected:
    explicit TFrmDialog(int textPixelSize, QWidget* parent);
    void keyPressEvent(QKeyEvent* event) override;
};

// The same with a second text line below the first.
class TFrmDialog2 : public TFrmDialog {
    Q_OBJECT
public:
    explicit TFrmDialog2(QWidget* parent = nullptr);
    QLabel* LabelText2;
};

// The texts are shown as given (callers translate them). The third text is accepted and not
// shown. host = the window to centre on; by default the application's active window.
int ShowWarningDialog(const QString& title, const QString& text, const QString& third = {},
                      QWidget* host = nullptr);
int ShowWarningDialog2(const QString& title, const QString& text, const QString& second,
                       QWidget* host = nullptr);

}  // namespace orn::ui
