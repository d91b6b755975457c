/*
 * Builds the combination dialog on the shared key capture frame. The constructor adds a centred
 * key box and sends the hook's combination callback into FComboKey and the box text. startCapture
 * and stopCapture turn the hook's combination recording on and off as the frame's capture follows
 * the box's focus. ShowComboKeyDialog seeds the dialog from the caller's record and copies
 * FComboKey back after the modal run.
 */
#include "macros/ui/TFrmCombo.h"

#include <QLabel>
#include <QLineEdit>

#include "common/records/KeyCode.h"
#include "common/ui/Translate.h"

namespace orn::ui {

TFrmCombo::TFrmCombo(QWidget* parent) : TKeyCaptureDialog(parent) {
    setObjectName(QStringLiteral("FrmCombo"));
    LabelTitle->setText(Translate(QStringLiteral("Combo Key Setting")));
    LabelPrompt->setText(Translate(QStringLiteral(
        "    Please enter the key combination, it can be a Win, Ctrl, Shift, Alt + any of the keyboard keys.")));
    TextCombo = makeKeyBox(Translate(QStringLiteral("Combo Key")));
    TextCombo->setObjectName(QStringLiteral("TextCombo"));
    TextCombo->setGeometry(60, 140, kDialogWidth - 120, 34);
    TextCombo->setAlignment(Qt::AlignCenter);
    // The capture reports its own text, with the modifiers in the order Ctrl, Alt, Win, Shift.
    uiHook1().OnRecordKeyboardComboKey = [this](int k1, int e1, int k2, int e2, int modifier, const std::string& text) {
        // Each int is narrowed to Word. keyTaken then speaks the text and starts the settle wait,
        // so the focus leaves the box only once every modifier is up.
        FComboKey = {static_cast<Word>(k1), static_cast<Word>(e1), static_cast<Word>(k2), static_cast<Word>(e2),
                     static_cast<Word>(modifier)};
        TextCombo->setText(QString::fromStdString(text));
        keyTaken(TextCombo->text());
    };
}

void TFrmCombo::SetCombo(const TCOMBOKEYINFO& c) {
    FComboKey = c;
    TextCombo->setText(QString::fromStdString(
        ComboKeyText(c.nModifier, c.nKeyValue1, c.nKey1Extended, c.nKeyValue2, c.nKey2Extended)));
}

void TFrmCombo::startCapture() { uiHook1().RecordKeyboardComboKey(); }
void TFrmCombo::stopCapture() { uiHook1().StopRecordKeyboardComboKey(); }

int ShowComboKeyDialog(TCOMBOKEYINFO& combo, QWidget* host) {
    if (!host) host = dialogHost();
    TFrmCombo dialog(host);
    dialog.FCreateByOther = true;
    dialog.SetCombo(combo);
    dialog.centreOn(host);
    const int result = dialog.execResult();
    // The record is copied back whatever closed the dialog, so after Cancel it still holds any
    // combination taken; callers must check the returned result.
    combo = dialog.FComboKey;
    return result;
}

}  // namespace orn::ui
