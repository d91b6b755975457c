/*
 * Builds the new macro name dialog: a label and a line edit on the skinned frame, with Return in
 * the box closing it as OK. done() fixes FMacroName when the dialog closes, so it holds the cut
 * name only after OK and is empty for any other result. ShowCreateMacroDialog reads it after the
 * modal run.
 */
#include "macros/ui/TFrmCreat.h"

#include <QLabel>
#include <QLineEdit>

#include "common/ui/SkinStyle.h"
#include "common/ui/Translate.h"

namespace orn::ui {

TFrmCreat::TFrmCreat(QWidget* parent) : TSkinnedDialog(parent) {
    setObjectName(QStringLiteral("FrmCreat"));
    LabelTitle->setText(Translate(QStringLiteral("Create macro")));
    LabelName = new QLabel(Translate(QStringLiteral("New macro name:")), this);
    LabelName->setObjectName(QStringLiteral("LabelName"));
    LabelName->setTextFormat(Qt::PlainText);
    setStyleName(LabelName, QStringLiteral("mylabel"));
    QFont font = LabelName->font();
    font.setPixelSize(14);
    LabelName->setFont(font);
    LabelName->setGeometry(60, 96, kDialogWidth - 120, 26);

    TextboxMacroName = new QLineEdit(this);
    TextboxMacroName->setObjectName(QStringLiteral("TextboxMacroName"));
    TextboxMacroName->setAccessibleName(Translate(QStringLiteral("New macro name:")));
    setStyleName(TextboxMacroName, QStringLiteral("mytextbox"));
    TextboxMacroName->setFont(font);
    TextboxMacroName->setGeometry(60, 126, kDialogWidth - 120, 32);
    LabelName->setBuddy(TextboxMacroName);
    // Return goes through done(kDialogOK), so the name is cut and stored exactly as on OK.
    connect(TextboxMacroName, &QLineEdit::returnPressed, this, [this] { done(kDialogOK); });
    BTNOK->setAccessibleName(BTNOK->text());
    BTNCANCEL->setAccessibleName(BTNCANCEL->text());
}

QString TFrmCreat::messageText() const { return LabelName->text(); }

void TFrmCreat::showEvent(QShowEvent* event) {
    TSkinnedDialog::showEvent(event);
    // Ready for typing without a click: the window comes forward and the box takes the focus.
    raise();
    activateWindow();
    // ActiveWindowFocusReason is used because the focus comes with the window's activation rather
    // than from Tab or a click.
    TextboxMacroName->setFocus(Qt::ActiveWindowFocusReason);
}

void TFrmCreat::done(int result) {
    FMacroName = result == kDialogOK ? CutMacroName(TextboxMacroName->text()) : QString();
    TSkinnedDialog::done(result);
}

QString CutMacroName(const QString& name) {
    if (name.size() <= kMacroNameChars) return name;
    int cut = kMacroNameChars;
    // The limit counts UTF-16 units. Cutting at 50 when unit 50 opens a surrogate pair would leave
    // half a character, so the cut moves back one. For example, a 51-unit name whose units 50 and
    // 51 form one emoji keeps 49 units.
    if (name.at(cut - 1).isHighSurrogate()) --cut;
    return name.left(cut);
}

int ShowCreateMacroDialog(const QString& macroPath, QString& macroName, QWidget* host) {
    if (!host) host = dialogHost();
    TFrmCreat dialog(host);
    dialog.FCreateByOther = true;
    dialog.FMacroPath = macroPath;
    dialog.centreOn(host);
    const int result = dialog.execResult();
    // FMacroName is empty unless the dialog closed with OK, so after Cancel the caller's name is
    // cleared.
    macroName = dialog.FMacroName;
    return result;
}

}  // namespace orn::ui
