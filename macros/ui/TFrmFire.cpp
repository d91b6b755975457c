/*
 * Builds the rapid-fire dialog on the shared key capture frame. It has a type group of three
 * button radios plus a keyboard radio with its key box, and an options group with spin boxes for
 * the shot count and the delay. FAdvFireKeyInfo is the working record. Choosing a radio sets its
 * KeyCode to a button constant or to the HID code of the stored key. The hook's single-key
 * callback fills the key part, and done() copies the spin values in only on OK. Key capture runs
 * only while the keyboard radio is checked.
 */
#include "macros/ui/TFrmFire.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

#include "common/records/KeyCode.h"
#include "common/ui/SkinStyle.h"
#include "common/ui/Translate.h"

namespace orn::ui {

namespace {

// Defaults shown for a record whose loop count is zero; the delay default also seeds the box
// before any record is set.
constexpr int kFreshShots = 2;
constexpr int kFreshDelayMs = 60;

QRadioButton* radio(QWidget* parent, const char* name, const QString& text, int y) {
    auto* r = new QRadioButton(Translate(text), parent);
    r->setObjectName(QLatin1String(name));
    setStyleName(r, QStringLiteral("MyRadioRATENEW"));
    r->setGeometry(14, y, 190, 22);
    return r;
}

QSpinBox* numberBox(QWidget* parent, const char* name, const QString& label, int y) {
    auto* caption = new QLabel(Translate(label), parent);
    caption->setTextFormat(Qt::PlainText);
    setStyleName(caption, QStringLiteral("mylabel"));
    caption->setGeometry(14, y, 100, 26);
    auto* box = new QSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    // The range 1 to 255 keeps every value within the Word fields done() writes; a record value
    // outside it is clamped by QSpinBox when shown.
    box->setRange(1, 255);
    box->setAccessibleName(Translate(label));
    setStyleName(box, QStringLiteral("mytextbox"));
    box->setGeometry(116, y, 68, 26);
    caption->setBuddy(box);
    return box;
}

}  // namespace

TFrmFire::TFrmFire(QWidget* parent) : TKeyCaptureDialog(parent) {
    setObjectName(QStringLiteral("FrmFire"));
    LabelTitle->setText(Translate(QStringLiteral("Fire Settings")));
    LabelPrompt->hide();
    LabelKeyHint->setGeometry(24, 212, kDialogWidth - 48, 24);
    QFont small = LabelKeyHint->font();
    small.setPixelSize(10);
    LabelKeyHint->setFont(small);

    GroupType = new QGroupBox(Translate(QStringLiteral("Type")), this);
    GroupType->setObjectName(QStringLiteral("GroupType"));
    setStyleName(GroupType, QStringLiteral("mygroupbox"));
    GroupType->setGeometry(24, 52, 222, 160);
    RadioL = radio(GroupType, "RadioL", QStringLiteral("L"), 22);
    RadioR = radio(GroupType, "RadioR", QStringLiteral("R"), 46);
    RadioM = radio(GroupType, "RadioM", QStringLiteral("M"), 70);
    RadioKey = radio(GroupType, "RadioKey", QStringLiteral("Keyboard Key:"), 94);
    TextSingle = makeKeyBox(Translate(QStringLiteral("Single Key")));
    TextSingle->setObjectName(QStringLiteral("TextSingle"));
    TextSingle->setParent(GroupType);
    TextSingle->setGeometry(32, 122, 174, 30);

    GroupOptions = new QGroupBox(Translate(QStringLiteral("Options")), this);
    GroupOptions->setObjectName(QStringLiteral("GroupOptions"));
    setStyleName(GroupOptions, QStringLiteral("mygroupbox"));
    GroupOptions->setGeometry(258, 52, 196, 160);
    NumBoxFire = numberBox(GroupOptions, "NumBoxFire", QStringLiteral("Fire(times):"), 40);
    NumboxDelay = numberBox(GroupOptions, "NumboxDelay", QStringLiteral("Delay(ms):"), 90);
    NumboxDelay->setValue(kFreshDelayMs);

    // toggled fires both for the radio losing the check and for the one gaining it. Only the
    // gaining one is passed on, so typeChosen runs once per change.
    for (QRadioButton* r : {RadioL, RadioR, RadioM, RadioKey})
        connect(r, &QRadioButton::toggled, this, [this, r](bool on) {
            if (on) typeChosen(r);  // the radio that gains the check decides
        });
    // The key box, then the number boxes, then OK and Cancel: Tab reaches every one.
    setTabOrder(RadioKey, TextSingle);
    setTabOrder(TextSingle, NumBoxFire);
    setTabOrder(NumBoxFire, NumboxDelay);
    setTabOrder(NumboxDelay, BTNOK);
    setTabOrder(BTNOK, BTNCANCEL);
    uiHook1().OnRecordKeyboardSingleKey = [this](int key, int, int state, int extended, const std::string& name, bool&) {
        if (!takesKey(key, state)) return;  // also a number typed into Fire(times) or Delay(ms)
        FAdvFireKeyInfo.KeyValue = {static_cast<Word>(key), static_cast<Word>(extended)};
        // The HID code is computed at the press, so KeyCode matches the key shown without the
        // radio being chosen again.
        FAdvFireKeyInfo.KeyCode = static_cast<Word>(GetHIDCode(key, extended));
        TextSingle->setText(QString::fromStdString(name));
        pressTaken(TextSingle->text());
    };
}

void TFrmFire::SetFireKeyInfo(const TADVANCEDFIREKEYINFO& info) {
    FAdvFireKeyInfo = info;
    const TSINGLEKEYINFO& k = info.KeyValue;
    TextSingle->setText(QString::fromStdString(GetKeyDescription(k.nKeyValue1, k.nKey1Extended)));
    // Any KeyCode other than the three button values, zero included, shows as a keyboard key.
    QRadioButton* checked = info.KeyCode == kFireLeftButton     ? RadioL
                            : info.KeyCode == kFireRightButton  ? RadioR
                            : info.KeyCode == kFireMiddleButton ? RadioM
                                                                : RadioKey;
    {
        // Showing the record is not a choice: KeyCode stays as given.
        const QSignalBlocker block(checked);
        checked->setChecked(true);
    }
    TextSingle->setEnabled(checked == RadioKey);
    // A loop count of zero marks a fresh record: both boxes then take the defaults, even when
    // DelyValue is set.
    NumBoxFire->setValue(info.nLoopCount != 0 ? info.nLoopCount : kFreshShots);
    NumboxDelay->setValue(info.nLoopCount != 0 ? info.DelyValue : kFreshDelayMs);
}

void TFrmFire::typeChosen(QRadioButton* r) {
    if (r == RadioKey) {
        TextSingle->setEnabled(true);
        // shown_ becomes true in startCapture, which the frame runs from showEvent. Before that,
        // choosing the keyboard radio does not start the hook; showEvent starts it later.
        if (shown_) resumeCapture();
        const TSINGLEKEYINFO& k = FAdvFireKeyInfo.KeyValue;
        // With no key stored yet, KeyCode becomes 0 rather than the HID code of key 0.
        FAdvFireKeyInfo.KeyCode = k.nKeyValue1 == 0 ? 0 : static_cast<Word>(GetHIDCode(k.nKeyValue1, k.nKey1Extended));
        return;
    }
    // Choosing a button stops the capture and any pending settle wait, so a later key press cannot
    // overwrite the key part.
    pauseCapture();
    TextSingle->setEnabled(false);
    FAdvFireKeyInfo.KeyCode = r == RadioL ? kFireLeftButton : r == RadioR ? kFireRightButton : kFireMiddleButton;
}

void TFrmFire::startCapture() {
    shown_ = true;
    // With a button type checked, the hook stays off even though the frame counts itself as
    // capturing. resumeCapture starts it when the keyboard radio is chosen.
    if (RadioKey->isChecked()) uiHook1().RecordKeyboardSingleKey();
}

void TFrmFire::stopCapture() { uiHook1().StopRecordKeyboardSingleKey(); }

void TFrmFire::done(int result) {
    if (result == kDialogOK) {
        // Only OK takes the spin values. After Cancel the counts stay as given, but a type or key
        // chosen meanwhile stays in the record.
        FAdvFireKeyInfo.nLoopCount = static_cast<Word>(NumBoxFire->value());
        FAdvFireKeyInfo.DelyValue = static_cast<Word>(NumboxDelay->value());
    }
    TKeyCaptureDialog::done(result);
}

int ShowFireKeyDialog(TADVANCEDFIREKEYINFO& info, QWidget* host) {
    if (!host) host = dialogHost();
    TFrmFire dialog(host);
    dialog.FCreateByOther = true;
    dialog.SetFireKeyInfo(info);
    dialog.centreOn(host);
    const int result = dialog.execResult();
    // Copied back whatever the result, so type and key changes made before Cancel reach the
    // caller.
    info = dialog.FAdvFireKeyInfo;
    return result;
}

}  // namespace orn::ui
