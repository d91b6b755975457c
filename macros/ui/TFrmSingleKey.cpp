/*
 * Builds the single key dialog on the shared key capture frame: a centred key box whose hook
 * callback takes a press only when takesKey accepts it. The key is stored through SetKey and its
 * name is spoken. ShowSingleKeyDialog seeds FSingleKey and copies it back after the modal run,
 * whichever button closed it.
 */
#include "macros/ui/TFrmSingleKey.h"

#include <QLabel>
#include <QLineEdit>

#include "common/records/KeyCode.h"
#include "common/ui/Translate.h"

namespace orn::ui {

TFrmSingleKey::TFrmSingleKey(QWidget* parent) : TKeyCaptureDialog(parent) {
    setObjectName(QStringLiteral("FrmSingleKey"));
    LabelTitle->setText(Translate(QStringLiteral("Single Key Setting")));
    LabelPrompt->setText(Translate(QStringLiteral("    Please enter a single key, it can be a any key on the keyboard")));
    TextSingle = makeKeyBox(Translate(QStringLiteral("Single Key")));
    TextSingle->setObjectName(QStringLiteral("TextSingle"));
    TextSingle->setGeometry(90, 140, kDialogWidth - 180, 34);
    TextSingle->setAlignment(Qt::AlignCenter);
    // takesKey filters out releases and repeats, and moves the focus on once the taken key is
    // released. The hook's name argument is ignored because SetKey rebuilds the text from the key.
    uiHook1().OnRecordKeyboardSingleKey = [this](int key, int, int state, int extended, const std::string&, bool&) {
        if (!takesKey(key, state)) return;
        SetKey({static_cast<Word>(key), static_cast<Word>(extended)});
        pressTaken(TextSingle->text());
    };
}

void TFrmSingleKey::SetKey(const TSINGLEKEYINFO& key) {
    FSingleKey = key;
    TextSingle->setText(QString::fromStdString(GetKeyDescription(key.nKeyValue1, key.nKey1Extended)));
}

void TFrmSingleKey::startCapture() { uiHook1().RecordKeyboardSingleKey(); }
void TFrmSingleKey::stopCapture() { uiHook1().StopRecordKeyboardSingleKey(); }

int ShowSingleKeyDialog(TSINGLEKEYINFO& key, QWidget* host) {
    if (!host) host = dialogHost();
    TFrmSingleKey dialog(host);
    dialog.FCreateByOther = true;
    dialog.SetKey(key);
    dialog.centreOn(host);
    const int result = dialog.execResult();
    key = dialog.FSingleKey;
    return result;
}

}  // namespace orn::ui
