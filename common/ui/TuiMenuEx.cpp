#include "common/ui/TuiMenuEx.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include "common/ui/TuiFunctionManager.h"

namespace orn::ui {

namespace {

// One value for the whole program (user-interface thread only).
std::int64_t& rememberedSelectedID() {
    static std::int64_t id = 0;
    return id;
}

}  // namespace

TuiMenuEx::TuiMenuEx(QObject* parent)
    : QObject(parent), items_(std::make_unique<TuiMenuItemsEx>(this, nullptr)) {
    rememberedSelectedID() = 0;
}

TuiMenuEx::~TuiMenuEx() {
    if (filtering_) qApp->removeEventFilter(this);
    for (const QPointer<QObject>& target : std::as_const(keyTargets_))
        if (target) target->removeEventFilter(this);
    OnMenuClose = nullptr;  // popups hidden while tearing down notify no one
    items_.reset();
}

std::int64_t TuiMenuEx::RememberedSelectedID() { return rememberedSelectedID(); }

bool TuiMenuEx::IsMenuOpen() const { return items_->GetIsMenuOpened(); }

void TuiMenuEx::ShowMainMenu(std::int64_t selectedMenuID, QWidget* target, TvgPlacement placement) {
    rememberedSelectedID() = selectedMenuID;
    forgetPositions(*items_);
    show(target, placement, nullptr);
}

void TuiMenuEx::ShowMainMenu(std::int64_t selectedMenuID, QWidget* target, TvgPlacement placement,
                             const QRectF& placementRectangle) {
    rememberedSelectedID() = selectedMenuID;
    forgetPositions(*items_);
    show(target, placement, &placementRectangle);
}

// The choice made for another slot is not this one's.
void TuiMenuEx::forgetPositions(TuiMenuItemsEx& level) {
    level.ItemIndex = -1;
    for (int i = 0; i < level.Count(); ++i) forgetPositions(level.Items(i)->SubItems());
}

void TuiMenuEx::ShowMainMenu(QWidget* target, TvgPlacement placement) { show(target, placement, nullptr); }

void TuiMenuEx::show(QWidget* target, TvgPlacement placement, const QRectF* placementRectangle) {
    if (!target) return;
    CloseAll();
    popupParent_ = target->window();
    const QRect targetGlobal(target->mapToGlobal(QPoint(0, 0)), target->size());
    const QRect holder(popupParent_->mapToGlobal(QPoint(0, 0)), popupParent_->size());
    items_->ShowAt(targetGlobal, holder, placement, placementRectangle);
    keyboardBox_ = items_->Box();
}

void TuiMenuEx::CloseAll() {
    items_->CloseSubMenus();
    items_->ClosePopup();
}

void TuiMenuEx::PerformClick(TuiMenuItemEx* item) {
    const void* buffer = nullptr;
    int size = 0;
    if (FunctionManager && FunctionItemIndex >= 0) {
        if (TuiFunctionItem* f = FunctionManager->Item(FunctionItemIndex)) {
            buffer = f->BufferPointer();
            size = static_cast<int>(f->GetBufferSize());
        }
    }
    // A handler may rebuild the menu and so delete the item: everything the delivery needs is
    // taken from it first, and the item is not touched once a handler ran.
    const std::uint32_t id = item->ItemID();
    const QString name = item->Name;
    const TuiMenuItemExEvent onClick = item->OnClick;
    const QPointer<TuiMenuEx> self(this);
    if (onClick) {
        onClick(item, buffer, size);
    } else if (OnItemsClick) {
        const TuiMenuItemsExEvent onItems = OnItemsClick;
        onItems(item, name, id, buffer, size);
    }
    if (self) emit itemsClick(id);
}

void TuiMenuEx::NotifyClosed(TuiMenuItemsEx* level) {
    if (level == items_.get() && filtering_) {
        qApp->removeEventFilter(this);
        for (const QPointer<QObject>& target : std::as_const(keyTargets_))
            if (target) target->removeEventFilter(this);
        keyTargets_.clear();
        passedOn_ = nullptr;
        filtering_ = false;
    }
    if (OnMenuClose) OnMenuClose(level);
    if (level == items_.get()) emit menuClosed();
}

void TuiMenuEx::LevelShown() {
    if (!filtering_) {
        qApp->installEventFilter(this);
        filtering_ = true;
    }
}

bool TuiMenuEx::isMenuWindow(QObject* object) const {
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget) return false;
    return qobject_cast<TuiMenuPopup*>(widget->window()) != nullptr &&
           static_cast<TuiMenuPopup*>(widget->window())->Level() != nullptr &&
           static_cast<TuiMenuPopup*>(widget->window())->Level()->RootMenu() == this;
}

bool TuiMenuEx::eventFilter(QObject* watched, QEvent* event) {
    // A press anywhere outside the menu closes it, as a popup does; the press goes on.
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType() && !isMenuWindow(watched)) {
        CloseAll();
    } else if (event->type() == QEvent::ApplicationDeactivate) {
        CloseAll();
    } else if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
        TuiMenuBox* box = keyboardBox_ && keyboardBox_->isVisible() ? keyboardBox_.data() : items_->Box();
        if (box && box->isVisible() && watched != box) {
            event->accept();
            if (event->type() == QEvent::KeyPress && event->spontaneous() && event != passedOn_) {
                // A screen reader hears the keys through an application filter installed before
                // this one, which runs after it: the key goes on to it, and the menu takes it at
                // the receiver unless the reader kept it (then Qt sends the reader's copy again,
                // not spontaneous, and this filter takes that).
                passedOn_ = event;
                if (!keyTargets_.contains(watched)) {
                    watched->installEventFilter(this);
                    keyTargets_.append(watched);
                }
                return false;
            }
            passedOn_ = nullptr;
            if (event->type() == QEvent::KeyPress) QCoreApplication::sendEvent(box, event);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace orn::ui
