// The MAIN page: the nine button slots, pointer acceleration and speed, wheel and double-click
// speed, the report rate, and a picture to test the double-click speed on.
#pragma once

#include <QPropertyAnimation>
#include <QRadioButton>
#include <QSlider>
#include <QWidget>

#include <array>
#include <functional>

#include "common/ui/SkinButton.h"
#include "config/CfgWindowState.h"

class QLabel;

namespace orn {

// The double-click test picture: rotates once when double-clicked.
class TMouseTestArea : public QWidget {
    Q_OBJECT
    Q_PROPERTY(qreal angle READ angle WRITE setAngle)
public:
    explicit TMouseTestArea(QWidget* parent);
    qreal angle() const { return angle_; }
    void setAngle(qreal a);
    QPropertyAnimation* FloatAnimationTest;
    int centringCount = 1;  // the first paint centres the picture

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;

private:
    QPixmap picture_;
    qreal angle_ = 0;
};

class TMainPage : public QWidget {
    Q_OBJECT
public:
    TMainPage(CfgWindowState& state, QWidget* parent);

    static constexpr int kSlots = 9;
    // BtnSet1 .. BtnSet8, Btnset9: slots 0..8, top to bottom.
    std::array<ui::SkinButton*, kSlots> BtnSet{};
    QLabel* TextAcceleration;
    QLabel* TextPointSpeed;
    QLabel* TextDBSpeed;
    QLabel* TextScrollSpeed;
    QLabel* TextPollingRate;
    QSlider* TrackAccele;
    QSlider* TrackPointSpeed;
    QSlider* TrackScrollSpeed;
    QSlider* TrackMouseDBClick;
    std::array<QRadioButton*, 4> RadioRate{};  // Radio125, Radio250, Radio500, Radio1000
    TMouseTestArea* ListBoxMouseTest;

    // Command "SetMouseParam": the sliders from the profile; the desktop's double-click time.
    void RefreshMouseParam();
    // Command "SetReport": the radio of the stored rate; other values change no radio.
    void RefreshReport();
    // Command "SetButton": each slot's caption.
    void RefreshButtonCaptions();
    // The caption a slot shows for its stored function (the button function unit replaces it).
    std::function<QString(const TBUTTONFUNCINFO&, int slot)> SlotCaption;
    // The slots' images from the skin of the current language.
    void AssignImages();

signals:
    void buttonSlotClicked(int slot);

private:
    void TrackChanged(QSlider* slider, int value);
    void RadioRateChanged(int tag, bool checked);

    CfgWindowState& s_;
};

// The caption of a slot before the button function unit provides its own: the catalogue name of
// its function, translated.
QString DefaultSlotCaption(const TBUTTONFUNCINFO& b, int slot);

}  // namespace orn
