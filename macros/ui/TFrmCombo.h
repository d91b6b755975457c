// The key combination dialog: modifiers held with one or two keys.
#pragma once

#include "macros/ui/TKeyCaptureDialog.h"

namespace orn::ui {

class TFrmCombo : public TKeyCaptureDialog {
    Q_OBJECT
public:
    explicit TFrmCombo(QWidget* parent = nullptr);

    TCOMBOKEYINFO FComboKey{};
    QLineEdit* TextCombo;
    // Takes the combination and shows it (modifiers in the order Alt, Ctrl, Shift, WIN).
    void SetCombo(const TCOMBOKEYINFO& combo);

protected:
    void startCapture() override;
    void stopCapture() override;
};

int ShowComboKeyDialog(TCOMBOKEYINFO& combo, QWidget* host = nullptr);

}  // namespace orn::ui
