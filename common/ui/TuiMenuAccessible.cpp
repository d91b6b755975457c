/*
 * Makes open menu levels visible to accessibility tools through two Qt accessibility factories,
 * installed once when the core application starts. One factory gives each TuiMenuBox a popup-menu
 * interface. Its children are small item interfaces, created the first time they are asked for,
 * registered with Qt and cached by index. Each item holds a guarded pointer to its box and reads
 * the box's live items on every query, so it reports itself invalid once the box is gone or has
 * fewer items. The other factory replaces the application root so that TuiMenuPopup windows appear
 * among the top-level windows. NotifyMenuPosition moves the accessibility focus to the item the
 * user is on.
 */
#include "common/ui/TuiMenuAccessible.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QWindow>

#include <map>

#include "common/ui/TuiMenuBox.h"
#include "common/ui/TuiMenuItems.h"

namespace orn::ui {

namespace {

// Has no QObject of its own: every answer is read from the box at index_ when asked, so the
// interface follows the box's current items without being rebuilt.
class MenuItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    MenuItemAccessible(TuiMenuBox* box, int index) : box_(box), index_(index) {}

    // Every accessor checks this first, because item() indexes BoxItems() without a bounds check;
    // index_ is never negative because MenuBoxAccessible::child rejects negative indexes.
    bool isValid() const override { return box_ && index_ < static_cast<int>(box_->BoxItems().size()); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return box_ ? box_->window()->windowHandle() : nullptr; }
    // The parent is the box's own interface, which menuFactory builds.
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(box_.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override {
        if (!isValid() || t != QAccessible::Name) return {};
        return item().Text;
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!isValid()) return {};
        const QRect r = box_->ItemRect(index_);
        return QRect(box_->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return QAccessible::MenuItem; }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.focusable = true;
        s.selectable = true;
        // "selected" follows the keyboard position (ItemIndex), while "focused" follows current(),
        // where hover takes precedence over the keyboard position.
        s.selected = box_->ItemIndex() == index_;
        s.focused = current() == index_;
        s.hasPopup = item().IsExtender;
        s.expandable = item().IsExtender;
        // Reported as expanded only while this item is the hovered one and its sub-level is
        // actually open; any other extender reports collapsed.
        s.expanded = item().IsExtender && box_->HoveredIndex() == index_ && subMenuOpen();
        s.collapsed = s.expandable && !s.expanded;
        s.invisible = !item().Visible || !box_->isVisible();
        // Checked and current items are both reported as checkable and checked, so no item is ever
        // reported as checkable but unchecked.
        s.checkable = item().IsChecked || item().IsCurrent;
        s.checked = s.checkable;
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType t) override {
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override {
        if (!isValid()) return {};
        // For an extender, showMenu and press are offered; doAction handles both names the same
        // way.
        return item().IsExtender ? QStringList{showMenuAction(), pressAction()} : QStringList{pressAction()};
    }
    // The choice may open a dialog: it runs after the action returned, so that the tool that
    // asked is never held until the dialog closes.
    void doAction(const QString& name) override {
        if (!isValid() || (name != pressAction() && name != showMenuAction())) return;
        // The box pointer and the index are copied into the lambda instead of capturing this,
        // because the interface may be deleted before the queued call runs; the QPointer test
        // skips the call if the box is destroyed.
        QPointer<TuiMenuBox> box = box_;
        const int index = index_;
        QMetaObject::invokeMethod(box_, [box, index] { if (box) box->ActivateItem(index); }, Qt::QueuedConnection);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    const TuiMenuBoxItem& item() const { return box_->BoxItems()[static_cast<std::size_t>(index_)]; }
    // The item the user is on: the pointer's or the keys'.
    int current() const { return box_->HoveredIndex() >= 0 ? box_->HoveredIndex() : box_->ItemIndex(); }
    bool subMenuOpen() const {
        // Assumes a box index is also the index of the same item in the level.
        const TuiMenuItemEx* owner = box_->Level() ? box_->Level()->Items(index_) : nullptr;
        return owner && owner->HasSubItems() && owner->SubItems().GetIsMenuOpened();
    }
    QPointer<TuiMenuBox> box_;
    int index_;
};

class MenuBoxAccessible : public QAccessibleWidget {
public:
    explicit MenuBoxAccessible(TuiMenuBox* box) : QAccessibleWidget(box, QAccessible::PopupMenu) {}
    // The child interfaces were registered with Qt by id, so they are released here through their
    // ids when the box's interface goes away.
    ~MenuBoxAccessible() override {
        for (const auto& [index, id] : children_) QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return static_cast<int>(box()->BoxItems().size()); }
    // Children are created lazily and kept in the mutable map. Repeated calls then return the same
    // registered interface, which focus events and indexOfChild need in order to match.
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount()) return nullptr;
        auto it = children_.find(index);
        if (it == children_.end()) {
            auto* item = new MenuItemAccessible(box(), index);
            it = children_.emplace(index, QAccessible::registerAccessibleInterface(item)).first;
        }
        return QAccessible::accessibleInterface(it->second);
    }
    // Only children already created are found; any other interface yields -1.
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (const auto& [index, id] : children_)
            if (QAccessible::accessibleInterface(id) == child) return index;
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        // Qt passes screen coordinates, so they are mapped into the box before the hit test;
        // ItemAt gives -1 outside every item.
        const int index = box()->ItemAt(box()->mapFromGlobal(QPoint(x, y)));
        return index >= 0 ? child(index) : nullptr;
    }
    QAccessibleInterface* focusChild() const override {
        // When neither a hovered item nor a keyboard position exists, child(-1) returns nullptr,
        // so the level has no focus child.
        return child(box()->HoveredIndex() >= 0 ? box()->HoveredIndex() : box()->ItemIndex());
    }

private:
    TuiMenuBox* box() const { return static_cast<TuiMenuBox*>(widget()); }
    mutable std::map<int, QAccessible::Id> children_;
};

QAccessibleInterface* menuFactory(const QString& className, QObject* object) {
    // The widget-type check comes before the static_cast, so only widget objects with this class
    // name are treated as boxes.
    if (className == QLatin1String("orn::ui::TuiMenuBox") && object && object->isWidgetType())
        return new MenuBoxAccessible(static_cast<TuiMenuBox*>(object));
    return nullptr;
}

// The program as accessibility tools see it: Qt's own leaves popup windows out of the program's
// top-level list, which would hide an open menu level from a tool walking the tree. This one lists
// the menu levels among the other windows.
class ApplicationAccessible : public QAccessibleObject {
public:
    explicit ApplicationAccessible(QObject* app) : QAccessibleObject(app) {}

    QAccessibleInterface* parent() const override { return nullptr; }
    int childCount() const override { return static_cast<int>(windows().size()); }
    QAccessibleInterface* child(int index) const override {
        const QList<QObject*> list = windows();
        return index >= 0 && index < list.size() ? QAccessible::queryAccessibleInterface(list.at(index)) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child ? static_cast<int>(windows().indexOf(child->object())) : -1;
    }
    QAccessibleInterface* focusChild() const override {
        // Focus goes to the root interface of whichever window currently has focus, menu popup or
        // not.
        QWindow* window = QGuiApplication::focusWindow();
        return window ? window->accessibleRoot() : nullptr;
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) return QCoreApplication::applicationName();
        if (t == QAccessible::Description) return QCoreApplication::applicationFilePath();
        return {};
    }
    QAccessible::Role role() const override { return QAccessible::Application; }
    QAccessible::State state() const override { return {}; }

private:
    static QList<QObject*> windows() {
        // Rebuilt on every call, so a child index is valid only while the set of top-level windows
        // stays the same.
        QList<QObject*> list;
        for (QWindow* w : QGuiApplication::topLevelWindows()) {
            if (w->type() == Qt::Desktop) continue;
            QAccessibleInterface* root = w->accessibleRoot();
            QObject* object = root ? root->object() : nullptr;
            if (!object) continue;
            // Popups are listed only when their root object is a TuiMenuPopup, so other popup
            // windows stay out, as in Qt's own list.
            if (w->type() == Qt::Popup && !qobject_cast<TuiMenuPopup*>(object)) continue;
            list.append(object);
        }
        return list;
    }
};

QAccessibleInterface* applicationFactory(const QString& className, QObject* object) {
    // Answers only for the application instance, and only when asked with the instance's own class
    // name.
    if (object && object == QCoreApplication::instance() && className == QLatin1String(object->metaObject()->className()))
        return new ApplicationAccessible(object);
    return nullptr;
}

}  // namespace

void NotifyMenuPosition(TuiMenuBox* box, int index) {
    // Does nothing unless an accessibility client is active, so no interfaces are built when no
    // tool is listening.
    if (!box || !QAccessible::isActive()) return;
    QAccessibleInterface* level = QAccessible::queryAccessibleInterface(box);
    if (!level) return;
    // index -1 puts the focus on the level itself; an out-of-range index yields no child, and then
    // no event is sent.
    QAccessibleInterface* on = index >= 0 ? level->child(index) : level;
    if (!on) return;
    QAccessibleEvent focus(on, QAccessible::Focus);
    QAccessible::updateAccessibility(&focus);
}

void InstallMenuAccessibility() {
    // The function-local static runs its initializer only once, so the calls made by each
    // TuiMenuBox constructor after the first install nothing more.
    static const bool installed = [] {
        QAccessible::installFactory(applicationFactory);
        QAccessible::installFactory(menuFactory);
        return true;
    }();
    (void)installed;
}

// Before any window exists, so that the program's accessible is built by the factory above.
Q_COREAPP_STARTUP_FUNCTION(InstallMenuAccessibility)

}  // namespace orn::ui
