// The two skinned message dialogs every warning and yes/no question of the programs goes
// through. Results: 1 for OK, 2 for Cancel (also when the dialog is closed otherwise).
#pragma once

#include <QString>

#include "common/ui/SkinnedDialog.h"

class QLabel;

namespace orn::ui {

// The skinned frame with a warning icon on the left and the text beside it.
class TFrmDialog : public TSkinnedDialog {
    Q_OBJECT
public:
    explicit TFrmDialog(QWidget* parent = nullptr);

    QWidget* Btnimage;
    QLabel* LabelText;
    QString messageText() const override;

protected:
    TFrmDialog(int textPixelSize, QWidget* parent);
    void keyPressEvent(QKeyEvent* event) override;
};

// The same with a second text line below the first.
class TFrmDialog2 : public TFrmDialog {
    Q_OBJECT
public:
    explicit TFrmDialog2(QWidget* parent = nullptr);
    QLabel* LabelText2;
    QString messageText() const override;
};

// The texts are shown as given (callers translate them). The third text is accepted and not
// shown. host = the window to centre on; by default dialogHost().
int ShowWarningDialog(const QString& title, const QString& text, const QString& third = {},
                      QWidget* host = nullptr);
int ShowWarningDialog2(const QString& title, const QString& text, const QString& second,
                       QWidget* host = nullptr);

}  // namespace orn::ui
