// The LIGHT page: the palette, the custom colour box, the preview, brightness and breathing.
#pragma once

#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QWidget>

#include <array>

#include "config/CfgWindowState.h"
#include "config/SettingsTables.h"

class QLabel;

namespace orn {

// The custom colour box: shows its colour and opens the desktop's colour chooser (no alpha).
class TColorBox : public QPushButton {
    Q_OBJECT
public:
    explicit TColorBox(QWidget* parent);
    QColor color() const { return color_; }
    // Sets the colour; colorChanged follows only when it differs.
    void setColor(const QColor& c);

signals:
    void colorChanged(const QColor& c);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor color_{Qt::white};
};

class TLightPage : public QWidget {
    Q_OBJECT
public:
    TLightPage(CfgWindowState& state, QWidget* parent);

    std::array<QPushButton*, kLightPalette.size()> Palette{};
    TColorBox* ComboColorSelect;
    QWidget* RectLogoBack;  // 50 x 50 preview
    std::array<QRadioButton*, 4> RadioLevel{};   // "CLOSE", "LOW", "MIDDLE", "HIGH"
    std::array<QRadioButton*, 4> RadioSpeed{};   // " CLOSE", " LOW", " MIDDLE", " HIGH"
    QSpinBox* SpinBox1;  // the sensor lift; the layout keeps it hidden
    QLabel* TextLightColor;
    QLabel* TextCustomColor;
    QLabel* TextBrightness;
    QLabel* TextBreathing;

    // Command "SetLED": the radios, preview and colour box from the profile; sends the light.
    void RefreshLED();

    // Handlers, public so that tests drive them as a click would.
    void PaletteClick(int index);
    void ComboColorSelectChange(const QColor& c);
    void RadioLevelChange(int tag, bool checked);
    void RadioSpeedChange(int tag, bool checked);
    void SpinBox1Change(int value);

private:
    void showColor(const QColor& c);
    void takeColor(const QColor& c);
    // The mouse shows the working copy of the light (on the device worker).
    void sendLight();

    CfgWindowState& s_;
    bool settingBox_ = false;
};

}  // namespace orn
