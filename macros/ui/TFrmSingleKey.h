// The single key dialog: the last key pressed in its key box is the key.
#pragma once

#include "macros/ui/TKeyCaptureDialog.h"

namespace orn::ui {

class TFrmSingleKey : public TKeyCaptureDialog {
    Q_OBJECT
public:
    explicit TFrmSingleKey(QWidget* parent = nullptr);

    TSINGLEKEYINFO FSingleKey{};
    QLineEdit* TextSingle;
    // Takes the key and shows its name.
    void SetKey(const TSINGLEKEYINFO& key);

protected:
    void startCapture() override;
    void stopCapture() override;
};

// Shows the dialog for `key` (centred on `host`, by default the active window) and leaves the
// key as the dialog left it. Returns 1 for OK, 2 for Cancel.
int ShowSingleKeyDialog(TSINGLEKEYINFO& key, QWidget* host = nullptr);

}  // namespace orn::ui
