// The frame the three key capture dialogs share: the skinned 478 x 292 dialog with a title, a
// prompt, its own hook component and the window key path for desktops where the hook library
// sees nothing while the dialog has focus. Every key (Tab, Escape and Enter too) pressed while
// the key box has focus is taken and spoken; once it is released, the focus moves on to the next
// control, where the keys work the dialog as usual; Shift+Tab back to the box takes another key.
// Keys already down when the box got focus (the Return that chose the menu item, the Shift+Tab
// that came back) never count.
#pragma once

#include <QTimer>

#include <memory>
#include <set>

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
    // Start and stop the dialog's capture mode.
    virtual void startCapture() = 0;
    virtual void stopCapture() = 0;
    // The capture mode follows the key box's focus; these also move the focus.
    void resumeCapture();
    void pauseCapture();
    // A combination capture took its keys: spoken, and the focus moves on once the keys are up.
    void keyTaken(const QString& name);
    // Whether a single key event of the hook counts: a press while the key box has focus of a
    // key that was up when the box got it. The release of the key taken moves the focus on.
    bool takesKey(int vk, int state);
    // A key taken by takesKey(), shown as `name`: spoken.
    void pressTaken(const QString& name);
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setCapturing(bool on);
    void moveOnIfKeysUp();
    void moveOn();
    void say(const QString& text);
    void trackWindowKey(QObject* watched, QEvent* event);
    QLineEdit* keyBox_ = nullptr;
    QTimer settle_;
    QtEventLoop loop_;
    std::unique_ptr<TuiHook> hook_;
    std::unique_ptr<TWindowKeyCapture> windowKeys_;
    bool capturing_ = false;
    std::set<int> heldInWindow_;    // keys down by the window's own events
    std::set<int> heldAtEntry_;     // keys down when the box got focus
    int takenDown_ = 0;             // the key taken, until its release
};

}  // namespace orn::ui
