// What accessibility tools (AT-SPI through Qt's bridge) see of the skinned controls whose Qt
// defaults mislead: toggle buttons that act as page tabs, radio buttons or level switches, sliders
// that count in steps of a larger unit, and the skinned dialogs, named by their title. Every
// action a tool runs returns at once and then does what a click does.
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

class QAbstractButton;
class QAbstractSlider;
class QObject;
class QString;
class QWidget;

namespace orn::ui {

enum class AccessibleKind {
    PageTab,      // selected while its page shows
    RadioButton,  // one of a group, checked while chosen
    LevelSwitch,  // a check box whose button shows pressed while the level is off
    CheckBox,     // checked while on
    ToggleButton, // a button that stays pressed while on
};

// The factory is asked by class name, most derived first, and Qt's own answers for Qt's classes:
// a marked control must be of a class of its own (Q_OBJECT).
// Exposes the button as `kind`; its actions click it (queued), as the mouse does.
void SetAccessibleKind(QAbstractButton* button, AccessibleKind kind);
// Marks the button as the current one of its group (read as the "active" state).
void SetAccessibleCurrent(QAbstractButton* button, bool current);
// The slider reports value * scale (and its range so), and takes values in that unit.
void SetAccessibleValueScale(QAbstractSlider* slider, int scale);
// Names the skinned dialog by its title label and describes it by its message.
void InstallDialogAccessibility(QObject* dialog);

// Has a screen reader say `text` now: the window of `near` shows a notification (an empty, tiny
// label that accessibility tools see as a notification named by the text), which readers speak
// when it shows. Qt 6.4 sends a changed name or description without its text, so that readers
// cannot speak those changes.
void Announce(QWidget* near, const QString& text);
// The text last announced in `window` (empty when none is showing).
QString ShownAnnouncement(const QWidget* window);

// The notification label of Announce().
class AnnouncementLabel : public QLabel {
    Q_OBJECT
public:
    explicit AnnouncementLabel(QWidget* parent);

private:
    friend void Announce(QWidget* near, const QString& text);
    QTimer hideLater_;
};

// The click a tool's action asks for, run after the action returned.
void QueueClick(QAbstractButton* button);

// A checkable push button whose toggle action, like every other way, clicks it.
class ToggleButton : public QPushButton {
    Q_OBJECT
public:
    explicit ToggleButton(QWidget* parent = nullptr);
};

// A combo box named by its accessible name, with its current entry as value (Qt's own reads the
// entry as the name on this platform, so two boxes or a box and a button read alike).
class NamedComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit NamedComboBox(QWidget* parent = nullptr);
};

}  // namespace orn::ui
