/*
 * Gives Qt's accessibility layer custom interfaces for skinned dialogs, NamedComboBox,
 * AnnouncementLabel, and for buttons and sliders marked through dynamic properties. The marking
 * functions store a property and then call remake, which installs the factory on its first call
 * and drops any interface Qt already cached for the object, so the next query reaches the factory.
 * The factory reads the properties to pick a role, state and value scale. Actions a tool runs only
 * queue the work, guarded by QPointer, so the tool's call returns before the click, step or popup
 * happens. Announce reuses one hidden label per window, showing it with the text as its accessible
 * name; a timer hides it again.
 */
#include "common/ui/ControlAccessible.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QAbstractItemView>
#include <QLabel>
#include <QPointer>
#include <QTimer>

#include "common/ui/SkinnedDialog.h"

namespace orn::ui {

namespace {

// Dynamic properties the factory reads: the AccessibleKind stored as an int, the slider's value
// multiplier, and the bool reported as the active state.
constexpr char kKindProperty[] = "_orn_a11yKind";
constexpr char kScaleProperty[] = "_orn_a11yScale";
constexpr char kCurrentProperty[] = "_orn_a11yCurrent";

class ButtonAccessible : public QAccessibleWidget {
public:
    ButtonAccessible(QAbstractButton* b, AccessibleKind kind)
        : QAccessibleWidget(b, roleOf(kind)), kind_(kind) {}

    QString text(QAccessible::Text t) const override {
        // The visible button text stands in as the name only while no accessible name was set.
        if (t == QAccessible::Name && button()->accessibleName().isEmpty()) return button()->text();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        // A button never passed to SetAccessibleCurrent has no such property, which reads as
        // false.
        s.active = button()->property(kCurrentProperty).toBool();
        switch (kind_) {
        case AccessibleKind::PageTab:
            s.selectable = true;
            s.selected = button()->isChecked();
            break;
        case AccessibleKind::RadioButton:
            s.checkable = true;
            s.checked = button()->isChecked();
            break;
        case AccessibleKind::LevelSwitch:
            s.checkable = true;
            // Inverted: a pressed button (isChecked true) means the level is off, so it is
            // reported unchecked.
            s.checked = !button()->isChecked();  // pressed shows a level that is off
            break;
        case AccessibleKind::CheckBox:
        case AccessibleKind::ToggleButton:
            s.checkable = true;
            s.checked = button()->isChecked();
            break;
        }
        return s;
    }
    QStringList actionNames() const override {
        QStringList names;
        // A disabled button offers only the base actions. A PageTab offers press, and every other
        // kind offers toggle.
        if (button()->isEnabled()) names << (kind_ == AccessibleKind::PageTab ? pressAction() : toggleAction());
        return names << QAccessibleWidget::actionNames();
    }
    void doAction(const QString& name) override {
        if (!button()->isEnabled()) return;
        // Both names are accepted for any kind. QueueClick checks again at run time that the
        // button still exists and is enabled.
        if (name == pressAction() || name == toggleAction()) {
            QueueClick(button());
            return;
        }
        QAccessibleWidget::doAction(name);
    }

private:
    // LevelSwitch and CheckBox share the CheckBox role, while ToggleButton is a plain Button. The
    // return after the switch covers an int from the property that is outside the enum.
    static QAccessible::Role roleOf(AccessibleKind k) {
        switch (k) {
        case AccessibleKind::PageTab: return QAccessible::PageTab;
        case AccessibleKind::RadioButton: return QAccessible::RadioButton;
        case AccessibleKind::LevelSwitch: return QAccessible::CheckBox;
        case AccessibleKind::CheckBox: return QAccessible::CheckBox;
        case AccessibleKind::ToggleButton: return QAccessible::Button;
        }
        return QAccessible::Button;
    }
    // The static_cast holds because the factory builds this only after qobject_cast to
    // QAbstractButton succeeded.
    QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }
    AccessibleKind kind_;
};

class ScaledSliderAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    ScaledSliderAccessible(QAbstractSlider* s, int scale) : QAccessibleWidget(s, QAccessible::Slider), scale_(scale) {}

    void* interface_cast(QAccessible::InterfaceType t) override {
        // Exposing the value interface lets tools read and set the value in the scaled unit, not
        // only read the Value text.
        if (t == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) return QString::number(slider()->value() * scale_);
        return QAccessibleWidget::text(t);
    }
    // For example, a slider at 4 with scale 25 reports 100, and its range and single step are
    // multiplied the same way.
    QVariant currentValue() const override { return slider()->value() * scale_; }
    void setCurrentValue(const QVariant& v) override {
        // Rounds to the nearest slider position. With scale 10, a value of 27 gives (27 + 5) / 10
        // = 3, so the slider then reports 30.
        slider()->setValue((v.toInt() + scale_ / 2) / scale_);
    }
    QVariant maximumValue() const override { return slider()->maximum() * scale_; }
    QVariant minimumValue() const override { return slider()->minimum() * scale_; }
    QVariant minimumStepSize() const override { return slider()->singleStep() * scale_; }

    QStringList actionNames() const override {
        return QStringList{increaseAction(), decreaseAction()} << QAccessibleWidget::actionNames();
    }
    void doAction(const QString& name) override {
        if (name == increaseAction() || name == decreaseAction()) {
            // If the slider is destroyed before the queued call runs, the guard makes the lambda
            // do nothing.
            QPointer<QAbstractSlider> s = slider();
            const auto step = name == increaseAction() ? QAbstractSlider::SliderSingleStepAdd
                                                       : QAbstractSlider::SliderSingleStepSub;
            // triggerAction moves by singleStep as a user's step would, so the slider's action
            // signals fire as well.
            QMetaObject::invokeMethod(s, [s, step] { if (s) s->triggerAction(step); }, Qt::QueuedConnection);
            return;
        }
        QAccessibleWidget::doAction(name);
    }

private:
    QAbstractSlider* slider() const { return static_cast<QAbstractSlider*>(widget()); }
    int scale_;
};

class ComboAccessible : public QAccessibleWidget {
public:
    explicit ComboAccessible(QComboBox* c) : QAccessibleWidget(c, QAccessible::ComboBox) {}
    QString text(QAccessible::Text t) const override {
        auto* c = static_cast<QComboBox*>(widget());
        if (t == QAccessible::Value) return c->currentText();
        if (t == QAccessible::Name && c->accessibleName().isEmpty()) return c->currentText();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        // expanded follows whether the popup's view is currently visible.
        s.expanded = static_cast<QComboBox*>(widget())->view()->isVisible();
        s.editable = static_cast<QComboBox*>(widget())->isEditable();
        return s;
    }
    QStringList actionNames() const override { return QStringList{showMenuAction()} << QAccessibleWidget::actionNames(); }
    void doAction(const QString& name) override {
        // Any other action goes to the base interface. showPopup runs queued after this returns.
        if (name != showMenuAction()) return QAccessibleWidget::doAction(name);
        QPointer<QComboBox> c = static_cast<QComboBox*>(widget());
        QMetaObject::invokeMethod(c, [c] { if (c) c->showPopup(); }, Qt::QueuedConnection);
    }
};

class DialogAccessible : public QAccessibleWidget {
public:
    explicit DialogAccessible(TSkinnedDialog* d) : QAccessibleWidget(d, QAccessible::Dialog) {}
    QString text(QAccessible::Text t) const override {
        auto* d = static_cast<TSkinnedDialog*>(widget());
        // The title label's text becomes the name and messageText() the description, but only
        // while the matching accessible property is empty.
        if (t == QAccessible::Name && d->accessibleName().isEmpty()) return d->LabelTitle->text();
        if (t == QAccessible::Description && d->accessibleDescription().isEmpty()) return d->messageText();
        return QAccessibleWidget::text(t);
    }
};

// The checks run in order: the dialog, combo and label classes first, then the kind and scale
// properties. Returning nullptr leaves the object to Qt's default interface. The class-name
// argument is not used.
QAccessibleInterface* factory(const QString&, QObject* object) {
    if (!object || !object->isWidgetType()) return nullptr;
    if (auto* d = qobject_cast<TSkinnedDialog*>(object)) return new DialogAccessible(d);
    if (auto* c = qobject_cast<NamedComboBox*>(object)) return new ComboAccessible(c);
    if (auto* n = qobject_cast<AnnouncementLabel*>(object)) return new QAccessibleWidget(n, QAccessible::Notification);
    const QVariant kind = object->property(kKindProperty);
    // An object with a kind property that is not a button falls through to the scale check, and
    // then to nullptr.
    if (kind.isValid())
        if (auto* b = qobject_cast<QAbstractButton*>(object))
            return new ButtonAccessible(b, static_cast<AccessibleKind>(kind.toInt()));
    const QVariant scale = object->property(kScaleProperty);
    if (scale.isValid())
        if (auto* s = qobject_cast<QAbstractSlider*>(object)) return new ScaledSliderAccessible(s, scale.toInt());
    return nullptr;
}

// The object may have been given Qt's interface before it was marked: drop it, so that the
// next query makes ours.
void remake(QObject* object) {
    // The static's initializer runs once, on the first remake call, so any marking function,
    // NamedComboBox or Announce installs the factory.
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    (void)installed;
    // Nothing is dropped while no accessibility client is active.
    if (!object || !QAccessible::isActive()) return;
    // The query may create an interface just to delete it. Removing it from Qt's cache by its
    // unique id is what makes the next query go through the factory.
    if (QAccessibleInterface* i = QAccessible::queryAccessibleInterface(object))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(i));
}


}  // namespace

// The property must be set before remake, because the rebuilt interface reads it when it is
// created.
void SetAccessibleKind(QAbstractButton* button, AccessibleKind kind) {
    button->setProperty(kKindProperty, static_cast<int>(kind));
    remake(button);
}

void SetAccessibleCurrent(QAbstractButton* button, bool current) {
    // An unchanged value sends no event.
    if (button->property(kCurrentProperty).toBool() == current) return;
    button->setProperty(kCurrentProperty, current);
    // The event's state set carries only the active flag, telling tools which flag changed. The
    // new value is read back through state().
    QAccessible::State changed;
    changed.active = true;
    QAccessibleStateChangeEvent event(button, changed);
    QAccessible::updateAccessibility(&event);
}

void SetAccessibleValueScale(QAbstractSlider* slider, int scale) {
    slider->setProperty(kScaleProperty, scale);
    remake(slider);
}

// The factory recognises the dialog by its class, so only the cached interface has to be dropped.
void InstallDialogAccessibility(QObject* dialog) { remake(dialog); }

ToggleButton::ToggleButton(QWidget* parent) : QPushButton(parent) {
    setCheckable(true);
    // Marking happens in the derived constructor, so the object is already a ToggleButton when the
    // interface is rebuilt.
    SetAccessibleKind(this, AccessibleKind::ToggleButton);
}

// Drops any interface cached during QComboBox construction, so the factory answers with
// ComboAccessible.
NamedComboBox::NamedComboBox(QWidget* parent) : QComboBox(parent) { remake(this); }

void QueueClick(QAbstractButton* button) {
    QPointer<QAbstractButton> b = button;
    // The enabled check is repeated at run time, because the button may have been disabled or
    // deleted after the action was queued.
    QMetaObject::invokeMethod(button, [b] { if (b && b->isEnabled()) b->click(); }, Qt::QueuedConnection);
}

AnnouncementLabel::AnnouncementLabel(QWidget* parent) : QLabel(parent) {
    setObjectName(QStringLiteral("LabelAnnouncement"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // A 1×1 label at the window's corner that ignores the mouse and starts hidden, so only
    // accessibility tools notice it.
    setGeometry(0, 0, 1, 1);
    hide();
    // Gone after a while, so that it is not met again when the user reviews the window.
    hideLater_.setSingleShot(true);
    // A single-shot of 8000 ms (8 s). Announce restarts it, so the label hides 8 s after the
    // latest announcement.
    hideLater_.setInterval(8000);
    connect(&hideLater_, &QTimer::timeout, this, &QWidget::hide);
}

void Announce(QWidget* near, const QString& text) {
    if (!near || text.isEmpty()) return;
    QWidget* window = near->window();
    // Only the window's direct children are searched. Creating the label with the window as parent
    // keeps it to one label per window.
    auto* notice = window->findChild<AnnouncementLabel*>(QString(), Qt::FindDirectChildrenOnly);
    if (!notice) {
        // Installs the factory before the label exists, so its first interface gets the
        // Notification role.
        remake(nullptr);  // the factory is in place
        notice = new AnnouncementLabel(window);
    }
    // Hiding before showing makes the label show afresh even when it is already visible with an
    // earlier text.
    notice->hide();
    notice->setAccessibleName(text);
    notice->raise();
    notice->show();
    notice->hideLater_.start();
}

QString ShownAnnouncement(const QWidget* window) {
    const auto* notice = window ? window->findChild<AnnouncementLabel*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    // Gives an empty string for a null window, a window with no label, or a hidden label.
    return notice && !notice->isHidden() ? notice->accessibleName() : QString();
}

}  // namespace orn::ui
