// The new macro dialog: the name of a macro to create, at most 50 characters.
#pragma once

#include "common/ui/SkinnedDialog.h"

class QLabel;
class QLineEdit;

namespace orn::ui {

inline constexpr int kMacroNameChars = 50;

class TFrmCreat : public TSkinnedDialog {
    Q_OBJECT
public:
    explicit TFrmCreat(QWidget* parent = nullptr);
    QString messageText() const override;

    bool FCreateByOther = false;
    QString FMacroPath;  // kept for the opener, not used
    QString FMacroName;  // empty unless closed with OK
    QLabel* LabelName;
    QLineEdit* TextboxMacroName;

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
};

// The first 50 characters of a name (a character of two UTF-16 units is never split).
QString CutMacroName(const QString& name);

// Returns 1 with the entered name (cut to 50 characters) after OK, 2 with an empty name
// otherwise.
int ShowCreateMacroDialog(const QString& macroPath, QString& macroName, QWidget* host = nullptr);

}  // namespace orn::ui
