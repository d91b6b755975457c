// The frame the three key capture dialogs share: the skinned 478 x 292 dialog with a title, a
// prompt, its own hook component capturing from show to close, and the window key path for
// desktops where the hook library sees nothing while the dialog has focus.
#pragma once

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
    TuiHook& uiHook1() { return *hook_; }

    void done(int result) override;

protected:
    // A read-only box showing a key name, named for accessibility tools.
    QLineEdit* makeKeyBox(const QString& accessibleName);
    // Whether the user is typing into one of the dialog's number or edit boxes: the hook library
    // sees those keys too, and they are never the key to capture.
    bool typingInABox() const;
    // Start and stop the dialog's capture mode.
    virtual void startCapture() = 0;
    virtual void stopCapture() = 0;
    void showEvent(QShowEvent* event) override;

private:
    QtEventLoop loop_;
    std::unique_ptr<TuiHook> hook_;
    std::unique_ptr<TWindowKeyCapture> windowKeys_;
    bool capturing_ = false;
};

}  // namespace orn::ui
