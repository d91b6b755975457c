// The rapid-fire dialog: what a button fires (left, right or middle button, or a keyboard key),
// how many shots and the delay between them.
#pragma once

#include "macros/ui/TKeyCaptureDialog.h"

class QGroupBox;
class QRadioButton;
class QSpinBox;

namespace orn::ui {

inline constexpr Word kFireLeftButton = 0x81;
inline constexpr Word kFireRightButton = 0x82;
inline constexpr Word kFireMiddleButton = 0x84;

class TFrmFire : public TKeyCaptureDialog {
    Q_OBJECT
public:
    explicit TFrmFire(QWidget* parent = nullptr);

    TADVANCEDFIREKEYINFO FAdvFireKeyInfo{};
    QGroupBox* GroupType;
    QRadioButton* RadioL;
    QRadioButton* RadioR;
    QRadioButton* RadioM;
    QRadioButton* RadioKey;
    QLineEdit* TextSingle;
    QGroupBox* GroupOptions;
    QSpinBox* NumBoxFire;
    QSpinBox* NumboxDelay;

    // Shows the record: its type checked, its counts (2 shots, 60 ms for a fresh record).
    void SetFireKeyInfo(const TADVANCEDFIREKEYINFO& info);
    void done(int result) override;

protected:
    void startCapture() override;
    void stopCapture() override;

private:
    void typeChosen(QRadioButton* radio);
    bool shown_ = false;
};

// The single-key capture ends when the dialog closes.
int ShowFireKeyDialog(TADVANCEDFIREKEYINFO& info, QWidget* host = nullptr);

}  // namespace orn::ui
