// The DPI page: five resolution levels, each with its level button, "Link XY" box, X and Y
// sliders and their numbers.
#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QWidget>

#include <array>

#include "config/CfgWindowState.h"
#include "config/CpiLevels.h"

namespace orn {

class TDpiPage : public QWidget {
    Q_OBJECT
public:
    TDpiPage(CfgWindowState& state, QWidget* parent);

    // One row of the CPI control table.
    struct CpiRow {
        QPushButton* BtnCPI;   // pressed = level disabled
        QCheckBox* CheckCPI;   // "Link XY"
        QSlider* TrackX;
        QSlider* TrackY;
        QLabel* TxtXNum;
        QLabel* TxtYNum;
        QLabel* TextX;         // "X-AXIS"
        QLabel* TextY;         // "Y-AXIS"
    };
    std::array<CpiRow, kCpiPageLevels> Rows{};

    // Command "SetCPI": every level from the profile, then the button styles.
    void RefreshCPI();
    // The level buttons' styles from the enabled levels and the current one (also after 0x1B82).
    void RestyleLevelButtons();

    // Handlers, public so that tests drive them as a click would.
    void BtnCPIMouseUp(int level);
    void CheckCPIChange(int level);
    void TrackCPIChange(QSlider* slider);

private:
    void enableLevelControls(int level, bool on);

    CfgWindowState& s_;
};

}  // namespace orn
