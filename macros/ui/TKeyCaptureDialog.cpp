/*
 * Implements the frame shared by the key capture dialogs. Capture mode follows the key box. When
 * the box gains focus, the frame records which keys are already down and starts the subclass
 * capture. When it loses focus other than to another window or a popup, the capture stops;
 * showEvent and done() bracket the whole run. Subclass hook callbacks call takesKey or keyTaken. A
 * taken single key moves the focus on after its release; a combination waits for a 250 ms settle
 * with no modifiers down. An application-wide event filter keeps heldInWindow_ current for the
 * focus-in snapshot.
 */
#include "macros/ui/TKeyCaptureDialog.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>

#include "common/ui/ControlAccessible.h"
#include "common/ui/SkinStyle.h"
#include "common/ui/Translate.h"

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
    LabelKeyHint = new QLabel(Translate(QStringLiteral(
        "A key pressed in the box is taken; when it is released, the focus moves on. Shift+Tab back to the box for another key.")), this);
    LabelKeyHint->setObjectName(QStringLiteral("LabelKeyHint"));
    LabelKeyHint->setTextFormat(Qt::PlainText);
    LabelKeyHint->setWordWrap(true);
    LabelKeyHint->setAlignment(Qt::AlignCenter);
    setStyleName(LabelKeyHint, QStringLiteral("mylabel"));
    font.setPixelSize(11);
    LabelKeyHint->setFont(font);
    LabelKeyHint->setGeometry(40, 184, kDialogWidth - 80, 40);
    windowKeys_ = std::make_unique<TWindowKeyCapture>(this, *hook_);
    // The window key path acts only while capturing and while the key box, if there is one, is
    // enabled; the fire dialog disables its box for button types.
    windowKeys_->SetActive([this] { return capturing_ && (!keyBox_ || keyBox_->isEnabled()); });
    BTNOK->setAccessibleName(BTNOK->text());
    BTNCANCEL->setAccessibleName(BTNCANCEL->text());
    // Once the focus left the key box, Enter works the focused button and Escape cancels.
    BTNOK->setAutoDefault(true);
    BTNCANCEL->setAutoDefault(true);
    // The wait after the last key taken: a key's release, or the next key of a combination.
    settle_.setSingleShot(true);
    settle_.setInterval(250);
    connect(&settle_, &QTimer::timeout, this, &TKeyCaptureDialog::moveOnIfKeysUp);
    // Sees the window's key events before the window key path takes them.
    qApp->installEventFilter(this);
}

// The hook component removes what it installed when it goes.
TKeyCaptureDialog::~TKeyCaptureDialog() {
    qApp->removeEventFilter(this);
    // Released after the filter is removed and before hook_, which it was given by reference.
    windowKeys_.reset();
}

QLineEdit* TKeyCaptureDialog::makeKeyBox(const QString& accessibleName) {
    auto* box = new QLineEdit(this);
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::StrongFocus);
    box->setContextMenuPolicy(Qt::NoContextMenu);
    box->setAccessibleName(accessibleName);
    box->setAccessibleDescription(LabelKeyHint->text());
    box->installEventFilter(this);
    // Capture follows the last box made; each of the dialogs makes one.
    keyBox_ = box;
    setStyleName(box, QStringLiteral("mytextbox"));
    QFont font = box->font();
    font.setPixelSize(14);
    box->setFont(font);
    return box;
}

QString TKeyCaptureDialog::messageText() const { return LabelPrompt->text().trimmed(); }

void TKeyCaptureDialog::showEvent(QShowEvent* event) {
    TSkinnedDialog::showEvent(event);
    setCapturing(true);
    activateWindow();
    // With no enabled box (the fire dialog with a button type) the dialog itself takes the focus.
    if (keyBox_ && keyBox_->isEnabled()) keyBox_->setFocus(Qt::ActiveWindowFocusReason);
    else setFocus(Qt::ActiveWindowFocusReason);
}

void TKeyCaptureDialog::done(int result) {
    settle_.stop();
    setCapturing(false);
    TSkinnedDialog::done(result);
}

void TKeyCaptureDialog::setCapturing(bool on) {
    // A call that changes nothing is ignored, so startCapture and stopCapture each run once per
    // change.
    if (capturing_ == on) return;
    capturing_ = on;
    if (on) startCapture();
    else stopCapture();
}

void TKeyCaptureDialog::resumeCapture() {
    // Unlike setCapturing, this calls startCapture even when capturing_ is already true. The fire
    // dialog needs that after an earlier startCapture skipped the hook for a button type.
    capturing_ = true;
    startCapture();
    if (keyBox_ && keyBox_->isEnabled()) keyBox_->setFocus(Qt::OtherFocusReason);
}

void TKeyCaptureDialog::pauseCapture() {
    settle_.stop();
    setCapturing(false);
}

void TKeyCaptureDialog::keyTaken(const QString& name) {
    if (!capturing_) return;
    say(name);
    settle_.start();
}

bool TKeyCaptureDialog::takesKey(int vk, int state) {
    if (state == 0) {
        // A release removes the key from the focus-in snapshot, so a later press of it counts.
        heldAtEntry_.erase(vk);
        if (vk == takenDown_) {
            takenDown_ = 0;
            // After the release has run its course, so that it reaches no other control.
            QTimer::singleShot(0, this, &TKeyCaptureDialog::moveOn);
        }
        return false;
    }
    // A press counts only while capturing, with the key box focused in the active window.
    if (!capturing_ || !keyBox_ || !keyBox_->hasFocus() || !isActiveWindow()) return false;
    if (heldAtEntry_.count(vk) || vk == takenDown_) return false;  // the key that came here, or a repeat
    takenDown_ = vk;
    return true;
}

void TKeyCaptureDialog::pressTaken(const QString& name) { say(name); }

void TKeyCaptureDialog::say(const QString& name) {
    if (keyBox_) Announce(keyBox_, Translate(QStringLiteral("Key taken: %1")).arg(name));
}

void TKeyCaptureDialog::moveOn() {
    if (isVisible() && keyBox_ && keyBox_->hasFocus()) focusNextPrevChild(true);
}

void TKeyCaptureDialog::trackWindowKey(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != this) return;
    const auto* key = static_cast<QKeyEvent*>(event);
    // Auto-repeats are skipped, so only real presses and releases change the held set.
    if (key->isAutoRepeat()) return;
    const auto record = KeyRecordOfEvent(*key);
    if (!record) return;
    if (event->type() == QEvent::KeyPress) heldInWindow_.insert(static_cast<int>(record->vkCode));
    else heldInWindow_.erase(static_cast<int>(record->vkCode));
}

void TKeyCaptureDialog::moveOnIfKeysUp() {
    if (!capturing_ || !isVisible()) return;
    // While any modifier is still down the wait restarts, another 250 ms each time.
    if (QGuiApplication::queryKeyboardModifiers() != Qt::NoModifier) {
        settle_.start();  // a combination may go on
        return;
    }
    // Moving the focus to OK sends FocusOut to the box, and the filter below then stops the
    // capture.
    if (keyBox_ && keyBox_->hasFocus()) BTNOK->setFocus(Qt::TabFocusReason);  // ends the capture
}

bool TKeyCaptureDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) trackWindowKey(watched, event);
    if (watched == keyBox_ && isVisible()) {
        if (event->type() == QEvent::FocusIn) {
            // Copying the window's held keys means a key still down from reaching the box is not
            // taken. takesKey drops each one from this set when it is released.
            heldAtEntry_ = heldInWindow_;
            takenDown_ = 0;
            setCapturing(true);
        } else if (event->type() == QEvent::FocusOut &&
                   static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason &&
                   static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
            settle_.stop();
            setCapturing(false);
        }
    }
    // Nothing is consumed here; the base class decides whether the event goes on.
    return TSkinnedDialog::eventFilter(watched, event);
}

}  // namespace orn::ui
