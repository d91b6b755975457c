#include "macros/ui/TKeyCaptureDialog.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>

#include "common/ui/SkinStyle.h"

namespace orn::ui {

TKeyCaptureDialog::TKeyCaptureDialog(QWidget* parent)
    : TSkinnedDialog(parent), hook_(std::make_unique<TuiHook>(loop_, this)) {
    LabelPrompt = new QLabel(this);
    LabelPrompt->setObjectName(QStringLiteral("LabelPrompt"));
    LabelPrompt->setTextFormat(Qt::PlainText);
    LabelPrompt->setWordWrap(true);
    LabelPrompt->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setStyleName(LabelPrompt, QStringLiteral("mylabel"));
    QFont font = LabelPrompt->font();
    font.setPixelSize(13);
    LabelPrompt->setFont(font);
    LabelPrompt->setGeometry(40, 64, kDialogWidth - 80, 60);
    windowKeys_ = std::make_unique<TWindowKeyCapture>(this, *hook_);
    BTNOK->setAccessibleName(BTNOK->text());
    BTNCANCEL->setAccessibleName(BTNCANCEL->text());
}

// The hook component removes what it installed when it goes.
TKeyCaptureDialog::~TKeyCaptureDialog() { windowKeys_.reset(); }

QLineEdit* TKeyCaptureDialog::makeKeyBox(const QString& accessibleName) {
    auto* box = new QLineEdit(this);
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::NoFocus);  // the keys go to the capture, never into the box
    box->setAccessibleName(accessibleName);
    setStyleName(box, QStringLiteral("mytextbox"));
    QFont font = box->font();
    font.setPixelSize(14);
    box->setFont(font);
    return box;
}

bool TKeyCaptureDialog::typingInABox() const {
    const QWidget* f = QApplication::focusWidget();
    if (!f || f->window() != this) return false;
    if (qobject_cast<const QAbstractSpinBox*>(f)) return true;
    const auto* edit = qobject_cast<const QLineEdit*>(f);
    return edit && !edit->isReadOnly();
}

void TKeyCaptureDialog::showEvent(QShowEvent* event) {
    TSkinnedDialog::showEvent(event);
    if (!capturing_) {
        capturing_ = true;
        startCapture();
    }
    activateWindow();
    setFocus(Qt::ActiveWindowFocusReason);
}

void TKeyCaptureDialog::done(int result) {
    if (capturing_) {
        capturing_ = false;
        stopCapture();
    }
    TSkinnedDialog::done(result);
}

}  // namespace orn::ui
