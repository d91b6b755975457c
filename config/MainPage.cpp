/*
 * Builds the MAIN page: nine slot buttons whose clicks leave as buttonSlotClicked, sliders for
 * acceleration, pointer speed, wheel speed and double-click speed, four report-rate radios and a
 * test picture that spins on a double-click. The user's moves go through TrackChanged and
 * RadioRateChanged into the current profile's config, partly into the working pointer copy
 * s_.pointer, and end in s_.Edited. The Refresh methods load the config into the controls with
 * signals blocked, so a refresh is not taken for an edit. Slot captions come from the replaceable
 * SlotCaption, which starts as DefaultSlotCaption.
 */
#include "config/MainPage.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include "common/records/WideText.h"
#include "common/ui/SkinPaths.h"
#include "common/ui/SkinStyle.h"
#include "common/ui/TImageDataBase.h"
#include "common/ui/Translate.h"
#include "config/AccessibleNames.h"
#include "config/SettingsTables.h"
#include "common/records/ButtonText.h"

namespace orn {

namespace {

QSlider* makeSlider(QWidget* parent, int min, int max, int step, const QRect& where, const char* name) {
    auto* s = new QSlider(Qt::Horizontal, parent);
    s->setRange(min, max);
    s->setSingleStep(step);
    // Page step equals single step, so Page Up/Down moves the slider by one, as the arrow keys do.
    s->setPageStep(step);
    s->setGeometry(where);
    SetAccessibleSource(s, name);
    s->setFocusPolicy(Qt::StrongFocus);
    ui::setStyleName(s, "MyTrackBarSpeed");
    return s;
}

QLabel* makeText(QWidget* parent, const char* text, const QRect& where) {
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    l->setGeometry(where);
    ui::setStyleName(l, "mylabel");
    return l;
}

}  // namespace

// A macro slot shows its one-based index and name: nMacroIndex 0 named Fire gives "Macro #1
// <Fire>". Any other type shows the translated catalogue caption of FunctionIndex. The slot number
// is not used.
QString DefaultSlotCaption(const TBUTTONFUNCINFO& b, int) {
    if (b.FunctionType == kFuncTypeMacro)
        return ui::Translate(QStringLiteral("Macro")) + " #" + QString::number(b.MacroKeyInfo.nMacroIndex + 1) + " <" +
               QString::fromStdString(wideToUtf8(b.MacroName)) + ">";
    const std::string caption = CatalogueCaption(b.FunctionIndex);
    return ui::Translate(QString::fromStdString(caption));
}

// ---- test area ----

TMouseTestArea::TMouseTestArea(QWidget* parent) : QWidget(parent) {
    setFixedSize(76, 50);
    SetAccessibleSource(this, "Double-click test area");
    // The picture always comes from the "0409" language folder, whatever language is current; a
    // file that does not load leaves picture_ null, and paintEvent draws a rounded shape instead.
    const auto file = languageImageFolder(imagesFolder(), "0409") / "design" / "mouse-test.png";
    picture_ = QPixmap(QString::fromStdString(file.string()));
    // It animates the "angle" Q_PROPERTY, so each step goes through setAngle, which repaints: one
    // turn, 0 to 360 degrees, in 1200 ms.
    FloatAnimationTest = new QPropertyAnimation(this, "angle", this);
    FloatAnimationTest->setStartValue(0.0);
    FloatAnimationTest->setEndValue(360.0);
    FloatAnimationTest->setDuration(1200);
    FloatAnimationTest->setEasingCurve(QEasingCurve::InOutBounce);
}

void TMouseTestArea::setAngle(qreal a) {
    angle_ = a;
    update();
}

void TMouseTestArea::mouseDoubleClickEvent(QMouseEvent*) {
    // Stopping first restarts the turn from 0 degrees even when a double-click comes during one.
    FloatAnimationTest->stop();
    FloatAnimationTest->start();  // ImageTestDblClick
}

void TMouseTestArea::paintEvent(QPaintEvent*) {
    centringCount = 0;  // the picture is drawn centred from the first paint on
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::Antialiasing);
    // The origin moves to the centre before rotating, so both branches below draw around (0, 0)
    // and turn about the middle.
    p.translate(width() / 2.0, height() / 2.0);
    p.rotate(angle_);
    if (picture_.isNull()) {
        p.setBrush(QColor(200, 30, 10));
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(-14, -20, 28, 40), 12, 12);
    } else {
        // The picture is fitted into 44 x 44 keeping its shape: a 100 x 50 picture draws 44 x 22
        // from (-22, -11).
        const QSizeF size = picture_.size().scaled(44, 44, Qt::KeepAspectRatio);
        p.drawPixmap(QRectF(QPointF(-size.width() / 2, -size.height() / 2), size), picture_, picture_.rect());
    }
}

// ---- page ----

TMainPage::TMainPage(CfgWindowState& state, QWidget* parent) : QWidget(parent), s_(state) {
    SlotCaption = DefaultSlotCaption;
    for (int i = 0; i < kSlots; ++i) {
        auto* b = new ui::SkinButton(QStringLiteral("Default"), this);
        b->setObjectName(i == 8 ? QStringLiteral("Btnset9") : QStringLiteral("BtnSet%1").arg(i + 1));
        // Rows are 44 pixels apart from y = 34, so slot 8 sits at y = 386.
        b->setGeometry(60, 34 + i * 44, 128, 20);
        SetAccessibleSource(b, "Button", QStringLiteral(" %1").arg(i + 1));
        b->setFocusPolicy(Qt::StrongFocus);
        ui::setStyleName(b, "MyButtonSetStyle");
        connect(b, &QPushButton::clicked, this, [this, i] { emit buttonSlotClicked(i); });
        BtnSet[i] = b;
        auto* number = makeText(this, "", QRect(32, 34 + i * 44, 24, 20));
        number->setText(QString::number(i + 1));
        number->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }

    const int x = 300;
    TextAcceleration = makeText(this, "Acceleration", QRect(x, 24, 300, 20));
    TrackAccele = makeSlider(this, 0, kAccelerationMax, 1, QRect(x, 48, 260, 24), "Acceleration");
    TextPointSpeed = makeText(this, "Mouse Point Speed", QRect(x, 90, 300, 20));
    TrackPointSpeed = makeSlider(this, kPointerSpeedMin, kPointerSpeedMax, 1, QRect(x, 114, 260, 24), "Mouse Point Speed");
    TextScrollSpeed = makeText(this, "Mouse Scroll Speed", QRect(x, 156, 300, 20));
    TrackScrollSpeed = makeSlider(this, kScrollSpeedMin, kScrollSpeedMax, 1, QRect(x, 180, 260, 24), "Mouse Scroll Speed");
    TextDBSpeed = makeText(this, "Mouse Double Click Speed", QRect(x, 222, 300, 20));
    TrackMouseDBClick = makeSlider(this, kDoubleClickSliderMin, kDoubleClickSliderMax, 1, QRect(x, 246, 260, 24),
                                   "Mouse Double Click Speed");
    ListBoxMouseTest = new TMouseTestArea(this);
    ListBoxMouseTest->move(x + 290, 232);
    ListBoxMouseTest->setObjectName("ListBoxMouseTest");

    TextPollingRate = makeText(this, "POLLING RATE", QRect(x, 300, 300, 20));
    const char* rates[] = {"125Hz", "250Hz", "500Hz", "1000Hz"};
    for (int tag = 0; tag < 4; ++tag) {
        auto* r = new QRadioButton(QString::fromUtf8(rates[tag]), this);
        // The name comes from kReportRates[tag], the same entry RadioRateChanged stores, so
        // Radio1000 is the tag whose rate is 1000 if the table holds it.
        r->setObjectName(QStringLiteral("Radio%1").arg(kReportRates[tag]));
        r->setGeometry(x + tag * 100, 326, 96, 24);
        r->setFocusPolicy(Qt::StrongFocus);
        ui::setStyleName(r, "MyRadioRATENEW");
        connect(r, &QRadioButton::toggled, this, [this, tag](bool on) { RadioRateChanged(tag, on); });
        RadioRate[tag] = r;
    }

    // The controls show nothing of their own: the profile's values come with the first refresh,
    // and only the user's moves are written back.
    for (QSlider* sl : {TrackAccele, TrackPointSpeed, TrackScrollSpeed, TrackMouseDBClick})
        connect(sl, &QSlider::valueChanged, this, [this, sl](int v) { TrackChanged(sl, v); });
}

void TMainPage::AssignImages() {
    for (auto* b : BtnSet)
        b->assignStateImages(ui::ImageDataBase(), "ButtonAssign-n.png", "ButtonAssign-o.png", "ButtonAssign-d.png");
}

// TrackScrollSpeedChange, for all four sliders.
void TMainPage::TrackChanged(QSlider* slider, int value) {
    // The field is chosen by which slider sent the value; any slider not matched by the first
    // three branches counts as the double-click slider.
    TMOUSECONFIGINFO& c = s_.config();
    if (slider == TrackAccele) {
        c.PointerAcceleration = static_cast<Word>(value);
        s_.pointer.Acceleration = value;
    } else if (slider == TrackPointSpeed) {
        c.PointerSpeed = static_cast<Word>(value);
        s_.pointer.PointerSpeed = value;
    } else if (slider == TrackScrollSpeed) {
        c.VWheelSpeed = static_cast<Word>(value);
        s_.pointer.WheelLines = value;
    } else {
        // The double-click slider has no field in s_.pointer: its value is converted to a speed,
        // stored, and set as the application's double-click interval at once, so the test picture
        // answers to the new speed.
        c.DoubleClickSpeed = static_cast<Word>(DoubleClickSpeedFromSlider(value));
        QApplication::setDoubleClickInterval(c.DoubleClickSpeed);
    }
    s_.Edited();
}

// Radio125Change: only the radio that becomes checked acts.
void TMainPage::RadioRateChanged(int tag, bool checked) {
    if (!checked) return;
    s_.config().ReportRate = static_cast<Word>(kReportRates[tag]);
    s_.Edited();
}

void TMainPage::RefreshMouseParam() {
    const TMOUSECONFIGINFO& c = s_.config();
    // With the sliders quiet, a stored value outside a slider's range is clamped for display but
    // not written back, and nothing is marked edited.
    const QSignalBlocker b1(TrackScrollSpeed), b2(TrackPointSpeed), b3(TrackAccele), b4(TrackMouseDBClick);
    TrackScrollSpeed->setValue(c.VWheelSpeed);
    TrackPointSpeed->setValue(c.PointerSpeed);
    TrackAccele->setValue(c.PointerAcceleration);
    // The application takes the stored speed as it is; only the slider gets it converted back to a
    // slider position.
    QApplication::setDoubleClickInterval(s_.config().DoubleClickSpeed);
    TrackMouseDBClick->setValue(DoubleClickSliderFromSpeed(s_.config().DoubleClickSpeed));
}

void TMainPage::RefreshReport() {
    const auto radio = ReportRateRadio(s_.config().ReportRate);
    for (int tag = 0; tag < 4; ++tag) {
        // Keeps RadioRateChanged from marking the profile edited while the stored rate is shown.
        const QSignalBlocker quiet(RadioRate[tag]);
        if (radio && *radio == tag) RadioRate[tag]->setChecked(true);
    }
}

void TMainPage::RefreshButtonCaptions() {
    for (int i = 0; i < kSlots; ++i) {
        // The caption is also set as the accessible description, so a screen reader names the
        // slot's function.
        const QString caption = SlotCaption(s_.config().ButtonFuncInfo[i], i);
        BtnSet[i]->setText(caption);
        BtnSet[i]->setAccessibleDescription(caption);
    }
}

}  // namespace orn
