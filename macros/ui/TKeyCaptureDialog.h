// The frame the three key capture dialogs share: the skinned 478 x 292 dialog with a title, a
// prompt, its own hook component and the window key path for desktops where the hook library
// sees nothing while the dialog has focus. Every key (Tab, Escape and Enter too) is taken while
// the key box has focus; once a key is taken and released, the focus moves on to OK, where the
// keys work the dialog as usual; Tab back to the box takes another key.
#pragma once

#include <QTimer>

#include <memory>

#include "common/input/uiHook.h"
#include "common/records/Records.h"
#include "common/ui/QtEventLoop.h"
#include "common/ui/SkinnedDialog.h"
#include "common/ui/WindowKeyCapture.h"

class QLabel;
class QLineEdit;

namespace orn::ui {

class TKeyCaptureDialog : public TSkinnedDialog {
    Q_OBJECT
public:
    explicit TKeyCaptureDialog(QWidget* parent = nullptr);
    ~TKeyCaptureDialog() override;

    bool FCreateByOther = false;  // set by the opener; nothing reads it
    QLabel* LabelPrompt;
    QLabel* LabelKeyHint;  // how the keyboard leaves the key box
    TuiHook& uiHook1() { return *hook_; }

    void done(int result) override;
    QString messageText() const override;

protected:
    // The read-only box showing the key name, named for accessibility tools; keys are taken
    // while it has focus.
    QLineEdit* makeKeyBox(const QString& accessibleName);
    // Whether the user is typing into one of the dialog's number or edit boxes: the hook library
    // sees those keys too, and they are never the key to capture.
    bool typingInABox() const;
    // Start and stop the dialog's capture mode.
    virtual void startCapture() = 0;
    virtual void stopCapture() = 0;
    // The capture mode follows the key box's focus; these also move the focus.
    void resumeCapture();
    void pauseCapture();
    // A capture callback took a key: the focus moves on once the keys are up.
    void keyTaken();
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setCapturing(bool on);
    void moveOnIfKeysUp();
    QLineEdit* keyBox_ = nullptr;
    QTimer settle_;
    QtEventLoop loop_;
    std::unique_ptr<TuiHook> hook_;
    std::unique_ptr<TWindowKeyCapture> windowKeys_;
    bool capturing_ = false;
};

}  // namespace orn::ui
