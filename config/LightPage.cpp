/*
 * Builds the LIGHT page: a palette of fixed colours, a custom colour box, a preview swatch,
 * brightness and breathing-speed radios and a hidden sensor-lift spin box. A user edit lands in
 * the working light copy s_.led and in the current profile's LEDConfig, and a colour edit also
 * sends the working copy to the mouse. RefreshLED runs the other way: it shows the profile's
 * values without firing the handlers, copies the profile into the working copy and sends it. The
 * settingBox_ flag keeps the colour box's own colorChanged out of ComboColorSelectChange whenever
 * the page, not the user, sets the box.
 */
#include "config/LightPage.h"

#include <QColorDialog>
#include <QLabel>
#include <QPainter>

#include "common/device/DeviceProtocol.h"
#include "common/ui/SkinStyle.h"
#include "config/AccessibleNames.h"

namespace orn {

namespace {

QLabel* makeTitle(QWidget* parent, const char* text, const QRect& where) {
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    l->setGeometry(where);
    ui::setStyleName(l, "pagetitle");
    return l;
}

// The colour is written as #RRGGBB, so any alpha in c never reaches the style; the focus rule
// gives the keyboard user a white border to follow.
void setSwatch(QWidget* w, const QColor& c) {
    w->setStyleSheet(QStringLiteral("* { background-color: %1; border: 1px solid #3a3a3e; border-radius: 3px; }"
                                    " *:focus { border: 2px solid #ffffff; }")
                         .arg(c.name(QColor::HexRgb)));
}

}  // namespace

// ---- colour box ----

TColorBox::TColorBox(QWidget* parent) : QPushButton(parent) {
    connect(this, &QPushButton::clicked, this, [this] {
        // The dialog starts on the box's current colour; a cancelled dialog returns an invalid
        // colour, which leaves the box unchanged.
        const QColor c = QColorDialog::getColor(color_, window(), QString(), QColorDialog::DontUseNativeDialog);
        if (c.isValid()) setColor(c);
    });
}

void TColorBox::setColor(const QColor& c) {
    // Alpha is dropped before the comparison, so a colour differing from the current one only in
    // alpha is no change: setting red at alpha 128 while opaque red is shown returns here and
    // emits nothing.
    const QColor opaque(c.red(), c.green(), c.blue());
    if (opaque == color_) return;
    color_ = opaque;
    setToolTip(color_.name(QColor::HexRgb).toUpper());
    update();
    emit colorChanged(color_);
}

void TColorBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(22, 22, 24));
    p.setPen(hasFocus() ? QColor(255, 120, 80) : QColor(200, 30, 10));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    // The swatch is a square of height minus 8 inset by 4; for the 30-pixel-high box that is 22 x
    // 22 at (4, 4), and the text below starts at x = 32.
    p.fillRect(QRect(4, 4, height() - 8, height() - 8), color_);
    p.setPen(QColor(230, 230, 230));
    p.drawText(rect().adjusted(height() + 2, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft,
               color_.name(QColor::HexRgb).toUpper());
}

// ---- page ----

TLightPage::TLightPage(CfgWindowState& state, QWidget* parent) : QWidget(parent), s_(state) {
    TextLightColor = makeTitle(this, "LIGHT COLOR", QRect(40, 20, 300, 22));
    // Index i goes to column i % kPaletteColumns and row i / kPaletteColumns in 44-pixel cells, so
    // its button sits at x = 40 + 44 * column, y = 52 + 44 * row.
    for (int i = 0; i < static_cast<int>(kLightPalette.size()); ++i) {
        const std::uint32_t argb = kLightPalette[i];
        auto* b = new QPushButton(this);
        b->setObjectName(QStringLiteral("Rectangle%1").arg(10 + i));
        b->setGeometry(40 + (i % kPaletteColumns) * 44, 52 + (i / kPaletteColumns) * 44, 36, 36);
        const QColor c = QColor::fromRgba(argb);
        // The accessible name carries the full ARGB value as eight upper-case hex digits,
        // zero-padded, while the tooltip below drops alpha and shows #RRGGBB.
        SetAccessibleSource(b, "Light colour", QStringLiteral(" #") + QString::number(argb, 16).toUpper().rightJustified(8, '0'));
        b->setToolTip(QColor(c.red(), c.green(), c.blue()).name(QColor::HexRgb).toUpper());
        b->setFocusPolicy(Qt::StrongFocus);
        setSwatch(b, c);
        // i is captured by value, so each button reports its own palette index.
        connect(b, &QPushButton::clicked, this, [this, i] { PaletteClick(i); });
        Palette[i] = b;
    }

    TextCustomColor = makeTitle(this, "CUSTOM LIGHT COLOR", QRect(40, 290, 300, 22));
    ComboColorSelect = new TColorBox(this);
    ComboColorSelect->setObjectName("ComboColorSelect");
    ComboColorSelect->setGeometry(40, 320, 180, 30);
    SetAccessibleSource(ComboColorSelect, "CUSTOM LIGHT COLOR");
    connect(ComboColorSelect, &TColorBox::colorChanged, this, [this](const QColor& c) { ComboColorSelectChange(c); });
    RectLogoBack = new QWidget(this);
    RectLogoBack->setObjectName("RectLogoBack");
    RectLogoBack->setGeometry(240, 310, 50, 50);
    SetAccessibleSource(RectLogoBack, "Light preview");

    TextBrightness = makeTitle(this, "BRIGHTNESS LEVEL", QRect(420, 20, 300, 22));
    TextBreathing = makeTitle(this, "BREATHING SPEED", QRect(420, 190, 300, 22));
    const char* levels[] = {"CLOSE", "LOW", "MIDDLE", "HIGH"};
    const char* speeds[] = {" CLOSE", " LOW", " MIDDLE", " HIGH"};
    auto* levelGroup = new QWidget(this);  // radios of one parent form one group
    levelGroup->setObjectName("Light");
    levelGroup->setGeometry(420, 52, 320, 120);
    auto* speedGroup = new QWidget(this);
    speedGroup->setObjectName("SPEED");
    speedGroup->setGeometry(420, 222, 320, 120);
    // tag is the radio's row, 0 to 3, and the index the handlers use in kBrightnessLevels and
    // kBreathSpeeds.
    for (int tag = 0; tag < 4; ++tag) {
        auto* l = new QRadioButton(QString::fromUtf8(levels[tag]), levelGroup);
        l->setGeometry(0, tag * 28, 200, 24);
        ui::setStyleName(l, "MyRadioRATENEW");
        connect(l, &QRadioButton::toggled, this, [this, tag](bool on) { RadioLevelChange(tag, on); });
        SetAccessibleGroupSource(l, "BRIGHTNESS LEVEL", levels[tag]);
        RadioLevel[tag] = l;
        auto* s = new QRadioButton(QString::fromUtf8(speeds[tag]), speedGroup);
        s->setGeometry(0, tag * 28, 200, 24);
        ui::setStyleName(s, "MyRadioRATENEW");
        connect(s, &QRadioButton::toggled, this, [this, tag](bool on) { RadioSpeedChange(tag, on); });
        SetAccessibleGroupSource(s, "BREATHING SPEED", speeds[tag]);
        RadioSpeed[tag] = s;
    }

    SpinBox1 = new QSpinBox(this);
    SpinBox1->setObjectName("SpinBox1");
    // Read-only and hidden, so its value changes only when code sets it; SpinBox1Change then
    // stores the lift in the profile and sends it.
    SpinBox1->setRange(0, 32);
    SpinBox1->setReadOnly(true);
    SetAccessibleSource(SpinBox1, "Sensor lift");
    SpinBox1->hide();
    connect(SpinBox1, &QSpinBox::valueChanged, this, [this](int v) { SpinBox1Change(v); });
}

void TLightPage::showColor(const QColor& c) { setSwatch(RectLogoBack, c); }

// The colour becomes the light's, the mouse shows it at once, and the profile keeps it.
void TLightPage::takeColor(const QColor& c) {
    // The working copy is set first because sendLight captures s_.led as it stands; the profile
    // then takes all six light fields from that copy, so it matches what was sent.
    s_.led.R = static_cast<Byte>(c.red());
    s_.led.G = static_cast<Byte>(c.green());
    s_.led.B = static_cast<Byte>(c.blue());
    showColor(c);
    sendLight();
    TLEDCONFIG& l = s_.config().LEDConfig;
    l.R = s_.led.R;
    l.G = s_.led.G;
    l.B = s_.led.B;
    l.BRIGHT_LEVEL = s_.led.BRIGHT_LEVEL;
    l.BREATH_SPEED = s_.led.BREATH_SPEED;
    l.BREATH_SECOND = s_.led.BREATH_SECOND;
}

// The box is set with settingBox_ raised, so its colorChanged returns early in
// ComboColorSelectChange; without it one click would take the colour twice and also write the
// profile stream.
void TLightPage::PaletteClick(int index) {
    const QColor c = QColor::fromRgba(kLightPalette.at(static_cast<std::size_t>(index)));
    const QColor opaque(c.red(), c.green(), c.blue());
    settingBox_ = true;
    ComboColorSelect->setColor(opaque);
    settingBox_ = false;
    takeColor(opaque);
    s_.Edited();
}

// As a palette click, but written into the profile's stream without its changed mark.
void TLightPage::ComboColorSelectChange(const QColor& c) {
    // Raised only while PaletteClick or RefreshLED sets the box; only a colour the user picked
    // gets past here.
    if (settingBox_) return;
    takeColor(c);
    s_.dm.SaveBackToProfileInfo(s_.dm.FCurrentProfileInfo, s_.dm.FProfileIndex);
    s_.unsavedChanges = true;
}

void TLightPage::RadioLevelChange(int tag, bool checked) {
    // toggled also fires for the radio losing its check; only the newly checked one writes, into
    // both the profile and the working copy.
    if (!checked) return;
    s_.config().LEDConfig.BRIGHT_LEVEL = static_cast<Byte>(kBrightnessLevels[tag]);
    s_.led.BRIGHT_LEVEL = static_cast<Byte>(kBrightnessLevels[tag]);
    s_.Edited();
}

void TLightPage::RadioSpeedChange(int tag, bool checked) {
    if (!checked) return;
    s_.config().LEDConfig.BREATH_SPEED = static_cast<Byte>(kBreathSpeeds[tag]);
    s_.led.BREATH_SPEED = static_cast<Byte>(kBreathSpeeds[tag]);
    s_.Edited();
}

void TLightPage::SpinBox1Change(int value) {
    // The lift is stored in the profile before the write and captured by value into the worker's
    // lambda.
    s_.config().Sensorlift.SensorLift = static_cast<Byte>(value);
    s_.deviceWrite("sensor lift", [lift = static_cast<Byte>(value)](TuiHIDData& hid) {
        return SetDeviceSensorLift(hid, lift);
    });
}

void TLightPage::RefreshLED() {
    const TLEDCONFIG l = s_.config().LEDConfig;
    // Showing is no edit: the radios' handlers stay quiet.
    const auto level = BrightnessRadio(l.BRIGHT_LEVEL);
    const auto speed = BreathSpeedRadio(l.BREATH_SPEED);
    for (int tag = 0; tag < 4; ++tag) {
        // The blockers keep RadioLevelChange and RadioSpeedChange from calling s_.Edited for a
        // value that only came from the profile.
        const QSignalBlocker b1(RadioLevel[tag]), b2(RadioSpeed[tag]);
        if (level && *level == tag) RadioLevel[tag]->setChecked(true);
        if (speed && *speed == tag) RadioSpeed[tag]->setChecked(true);
    }
    const QColor c(l.R, l.G, l.B);
    showColor(c);
    settingBox_ = true;
    ComboColorSelect->setColor(c);
    settingBox_ = false;
    // The working copy takes the whole stored LEDConfig only after the controls show it, then goes
    // to the mouse.
    s_.led = s_.config().LEDConfig;
    sendLight();
}

void TLightPage::sendLight() {
    // s_.led is captured by value, so a later edit of the working copy does not alter a write
    // already handed to the worker.
    s_.deviceWrite("light", [led = s_.led](TuiHIDData& hid) { return SetDeviceLED(hid, led); });
}

}  // namespace orn
