/*
 * Builds five columns of DPI controls. Each edit goes through the CpiLevels rules on the current
 * profile's record and is then written back through CfgWindowState::Edited. RefreshCPI shows the
 * profile's values with the controls' signals blocked, so loading is never taken for an edit.
 */
#include "config/DpiPage.h"

#include <QMouseEvent>

#include "common/ui/ControlAccessible.h"
#include "common/ui/SkinStyle.h"
#include "config/AccessibleNames.h"
#include "config/SettingsTables.h"

namespace orn {

namespace {

// A toggle whose pressed state flips when the mouse button goes down; the page acts on release.
// Its own class name lets the accessibility factory tell it from plain push buttons.
class LevelButton : public QPushButton {
    Q_OBJECT
public:
    LevelButton(const QString& text, QWidget* parent, std::function<void()> released)
        : QPushButton(text, parent), released_(std::move(released)) {
        setCheckable(true);
        // A click from anywhere else (an accessibility tool) has toggled already: it acts at once.
        connect(this, &QAbstractButton::clicked, this, [this] { released_(); });
        ui::SetAccessibleKind(this, ui::AccessibleKind::LevelSwitch);
    }

protected:
    void mousePressEvent(QMouseEvent* e) override {
        // Any other mouse button returns without toggling, so only the left button changes the
        // state.
        if (e->button() != Qt::LeftButton) return;
        setChecked(!isChecked());
        e->accept();
    }
    // The base handler is never called, so a mouse click never emits clicked and the page handler
    // does not run a second time.
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton) released_();
        e->accept();
    }
    void keyPressEvent(QKeyEvent* e) override {
        // Keyboard users toggle with Space or Enter.
        if (e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            // The button toggles and acts at once, and the base class never sees these keys.
            setChecked(!isChecked());
            released_();
            return;
        }
        QPushButton::keyPressEvent(e);
    }

private:
    std::function<void()> released_;
};

// A slider in steps of 50 DPI that accessibility tools read in DPI.
class CpiSlider : public QSlider {
    Q_OBJECT
public:
    CpiSlider(QWidget* parent) : QSlider(Qt::Vertical, parent) { ui::SetAccessibleValueScale(this, kCpiStep); }
};

}  // namespace

TDpiPage::TDpiPage(CfgWindowState& state, QWidget* parent) : QWidget(parent), s_(state) {
    for (int i = 0; i < kCpiPageLevels; ++i) {
        const int n = i + 1;
        // Columns start at x = 30 and lie 150 pixels apart: level 3 sits at x = 330, with its X
        // slider at 344 and its Y slider at 400.
        const int x = 30 + i * 150;
        CpiRow& r = Rows[i];
        r.BtnCPI = new LevelButton(QStringLiteral("DPI%1").arg(n), this, [this, i] { BtnCPIMouseUp(i); });
        r.BtnCPI->setObjectName(QStringLiteral("BtnCPI%1").arg(n));
        r.BtnCPI->setGeometry(x, 20, 110, 30);
        // The button's tag holds the level index, 0 to 4. A slider's tag below holds its axis, 0
        // for X and 1 for Y.
        r.BtnCPI->setProperty("tag", i);
        r.BtnCPI->setFocusPolicy(Qt::StrongFocus);
        ui::setStyleName(r.BtnCPI, QString::fromUtf8(kStyleLevelEnabled.data(), kStyleLevelEnabled.size()));

        r.CheckCPI = new QCheckBox(QStringLiteral("Link XY"), this);
        r.CheckCPI->setObjectName(QStringLiteral("CheckCPI%1").arg(n));
        r.CheckCPI->setGeometry(x + 8, 60, 110, 22);
        r.CheckCPI->setFocusPolicy(Qt::StrongFocus);
        SetAccessibleSource(r.CheckCPI, "Link XY", {}, QStringLiteral("DPI%1 ").arg(n));
        ui::setStyleName(r.CheckCPI, "MyCheckBox");
        connect(r.CheckCPI, &QCheckBox::toggled, this, [this, i] { CheckCPIChange(i); });

        for (int axis = 0; axis < 2; ++axis) {
            auto* s = new CpiSlider(this);
            s->setObjectName(QStringLiteral("TrackCPI%1%2").arg(n).arg(axis ? 'Y' : 'X'));
            // The slider counts in steps. StepsToCpi and CpiToSteps convert between steps and DPI.
            s->setRange(kCpiMin / kCpiStep, kCpiMax / kCpiStep);  // in steps of 50
            s->setSingleStep(1);
            s->setPageStep(10);
            s->setGeometry(x + 14 + axis * 56, 92, 28, 260);
            s->setProperty("tag", axis);
            // TrackCPIChange finds the slider's row by this binding, "CPI1" to "CPI5", and not by
            // the slider's position.
            s->setProperty("binding", QStringLiteral("CPI%1").arg(n));
            SetAccessibleSource(s, axis ? "Y-AXIS" : "X-AXIS", QStringLiteral(" DPI%1").arg(n));
            s->setFocusPolicy(Qt::StrongFocus);
            ui::setStyleName(s, "MyDPITrackBar");
            connect(s, &QSlider::valueChanged, this, [this, s] { TrackCPIChange(s); });
            auto* text = new QLabel(axis ? QStringLiteral("Y-AXIS") : QStringLiteral("X-AXIS"), this);
            text->setGeometry(x + axis * 56, 358, 56, 20);
            text->setAlignment(Qt::AlignCenter);
            ui::setStyleName(text, "mylabel");
            auto* num = new QLabel(this);
            num->setGeometry(x + axis * 56, 380, 56, 20);
            num->setAlignment(Qt::AlignCenter);
            ui::setStyleName(num, "numbertext");
            (axis ? r.TrackY : r.TrackX) = s;
            (axis ? r.TextY : r.TextX) = text;
            (axis ? r.TxtYNum : r.TxtXNum) = num;
        }
    }
}

void TDpiPage::enableLevelControls(int level, bool on) {
    // The level button and the axis captions stay enabled, so a disabled level can be enabled
    // again.
    const CpiRow& r = Rows[level];
    for (QWidget* w : std::initializer_list<QWidget*>{r.CheckCPI, r.TrackX, r.TrackY, r.TxtXNum, r.TxtYNum})
        w->setEnabled(on);
}

void TDpiPage::BtnCPIMouseUp(int level) {
    QPushButton* b = Rows[level].BtnCPI;
    // By release time the press has already flipped the checked state, so isChecked holds the
    // requested state. The rules may answer with the opposite, which puts the button back.
    const bool pressed = CpiLevelButtonReleased(s_.config(), level, b->isChecked());
    b->setChecked(pressed);
    enableLevelControls(level, !pressed);
    // Every button is restyled, because the current level may have moved to another one.
    RestyleLevelButtons();
    s_.Edited();
}

void TDpiPage::CheckCPIChange(int level) {
    // Only the flag is stored here. The two sliders keep their values until one of them moves.
    s_.config().UseDiffentXY[level] = Rows[level].CheckCPI->isChecked() ? 1 : 0;
    s_.Edited();
}

void TDpiPage::TrackCPIChange(QSlider* slider) {
    const QString binding = slider->property("binding").toString();
    for (int i = 0; i < kCpiPageLevels; ++i) {
        // The binding is matched without regard to case.
        if (binding.compare(QStringLiteral("CPI%1").arg(i + 1), Qt::CaseInsensitive) != 0) continue;
        CpiRow& r = Rows[i];
        const bool y = slider->property("tag").toInt() == 1;
        const int v = StepsToCpi(slider->value());
        if (r.CheckCPI->isChecked()) {
            QSlider* other = y ? r.TrackX : r.TrackY;
            // Setting the other slider fires this handler for it. That call sets this slider to
            // the value it already has, which emits nothing, so the recursion stops after one
            // round.
            other->setValue(slider->value());  // its handler finds the same value
            r.TxtXNum->setText(QString::number(v));
            r.TxtYNum->setText(QString::number(v));
        } else {
            (y ? r.TxtYNum : r.TxtXNum)->setText(QString::number(v));
        }
        // With Link XY on, SetCpiValue writes both axes, whichever slider moved.
        SetCpiValue(s_.config(), i, y, v);
        s_.Edited();
        return;
    }
}

void TDpiPage::RefreshCPI() {
    for (int i = 0; i < kCpiPageLevels; ++i) {
        CpiRow& r = Rows[i];
        const TCPISTATE st = s_.config().CPIState[i];
        const bool enabled = st.Enabled == 1;
        enableLevelControls(i, enabled);
        // Pressed means disabled, so the button shows the opposite of the Enabled flag.
        r.BtnCPI->setChecked(!enabled);
        // Showing is no edit: the handlers stay quiet, so a linked level never drags its other
        // slider and a value between two steps shows as the nearest step without being changed.
        const QSignalBlocker b1(r.CheckCPI), b2(r.TrackX), b3(r.TrackY);
        r.CheckCPI->setChecked(s_.config().UseDiffentXY[i] == 1);
        r.TrackX->setValue(CpiToSteps(st.X));
        r.TrackY->setValue(CpiToSteps(st.Y));
        // The numbers show the stored DPI exactly, even where the slider can only show the nearest
        // step.
        r.TxtXNum->setText(QString::number(st.X));
        r.TxtYNum->setText(QString::number(st.Y));
    }
    RestyleLevelButtons();
}

void TDpiPage::RestyleLevelButtons() {
    for (int i = 0; i < kCpiPageLevels; ++i) {
        const std::string_view style = CpiLevelStyle(s_.config(), i);
        // A level beyond CPILevel keeps its style. Every button's accessible current state is
        // still set, and it is false for those levels.
        if (!style.empty()) ui::setStyleName(Rows[i].BtnCPI, QString::fromUtf8(style.data(), style.size()));
        ui::SetAccessibleCurrent(Rows[i].BtnCPI, style == kStyleLevelCurrent);
    }
}

}  // namespace orn

#include "DpiPage.moc"
