/*
 * Builds the menu tree and shows its levels as popup windows. Each item owns its sub-level, and
 * each level owns its items and a popup that is created at its first showing and then kept. An
 * item's ID is derived from its owner's ID, so it follows its position in the tree. Showing a
 * level first runs prepare, which fills the popup's box rows from the items and sizes the popup;
 * ShowAt then places it on a screen, shows it and tells the root menu through LevelShown. Closing
 * hides the popups of the deepest levels before their parents'.
 */
#include "common/ui/TuiMenuItems.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

#include "common/ui/Translate.h"
#include "common/ui/TuiMenuBox.h"
#include "common/ui/TuiMenuEx.h"

namespace orn::ui {

// The sub-level shares this item's root menu and has this item as its owner, so the sub-level's
// BaseID is this item's ID.
TuiMenuItemEx::TuiMenuItemEx(TuiMenuItemsEx* collection, int number)
    : collection_(collection),
      number_(number),
      subItems_(std::make_unique<TuiMenuItemsEx>(collection->RootMenu(), this)) {}

TuiMenuItemEx::~TuiMenuItemEx() = default;

std::uint32_t TuiMenuItemEx::ItemID() const {
    // Example: top-level item number 3 has ID 0*100+3 = 3, its sub-item number 2 has 3*100+2 =
    // 302, and that item's sub-item number 1 has 302*100+1 = 30201.
    return collection_->BaseID() * 100 + static_cast<std::uint32_t>(number_);
}

bool TuiMenuItemEx::HasSubItems() const { return subItems_->Count() > 0; }

int TuiMenuItemEx::Index() const {
    // A linear search by address, so the result is -1 for an item not held in its collection.
    for (int i = 0; i < collection_->Count(); ++i)
        if (collection_->Items(i) == this) return i;
    return -1;
}

TuiMenuItemsEx::TuiMenuItemsEx(TuiMenuEx* root, TuiMenuItemEx* ownerItem)
    : root_(root), ownerItem_(ownerItem) {
    // Tahoma is used where it is installed, and DejaVu Sans otherwise.
    DefaultItemFont.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans")});
    DefaultItemFont.setPixelSize(11);
}

TuiMenuItemsEx::~TuiMenuItemsEx() {
    items_.clear();  // sub-levels first
    // popup_ is a QPointer, so a popup already destroyed along with its parent window reads as
    // null here and is skipped.
    if (popup_) {
        popup_->Detach();
        delete popup_.data();
    }
}

std::uint32_t TuiMenuItemsEx::BaseID() const { return ownerItem_ ? ownerItem_->ItemID() : 0; }

TuiMenuItemEx& TuiMenuItemsEx::Add(const QString& caption) {
    // Example: a level whose items are number 1 and number 3, with item 3 renamed "Item2". n=1 is
    // used as a number, n=2 as a name and n=3 as a number, so the new item gets 4.
    int n = 1;
    auto used = [&](int k) {
        const QString name = QStringLiteral("Item%1").arg(k);
        return std::any_of(items_.begin(), items_.end(), [&](const auto& item) {
            return item->Number() == k || item->Name == name;
        });
    };
    while (used(n)) ++n;
    items_.push_back(std::make_unique<TuiMenuItemEx>(this, n));
    TuiMenuItemEx& item = *items_.back();
    item.Name = QStringLiteral("Item%1").arg(n);
    item.Caption = caption;
    return item;
}

void TuiMenuItemsEx::Delete(int index) {
    // An index out of range is ignored. Erasing destroys the item, and with it its sub-level and
    // that level's popup.
    if (index < 0 || index >= Count()) return;
    items_.erase(items_.begin() + index);
}

void TuiMenuItemsEx::Clear() { items_.clear(); }

TuiMenuItemEx* TuiMenuItemsEx::Items(int index) const {
    // Returns nullptr out of range; SetItemCheckedState relies on that to ignore bad indexes.
    return index >= 0 && index < Count() ? items_[static_cast<std::size_t>(index)].get() : nullptr;
}

TuiMenuItemEx* TuiMenuItemsEx::FindByID(std::uint32_t id) const {
    // Depth first: an item is tested before its own sub-items, and all of an earlier sibling's
    // sub-tree before a later sibling. The first match wins.
    for (const auto& item : items_) {
        if (item->ItemID() == id) return item.get();
        if (TuiMenuItemEx* found = item->SubItems().FindByID(id)) return found;
    }
    return nullptr;
}

void TuiMenuItemsEx::SetItemCheckedState(int itemIndex, bool state) {
    if (TuiMenuItemEx* item = Items(itemIndex)) item->Checked = state;
}

void TuiMenuItemsEx::ItemSetMaxSize(double width) {
    // The width only grows; a smaller one is ignored. An open popup is widened at once, and
    // prepare applies the same lower bound at every later showing.
    if (width <= maxItemWidth_) return;
    maxItemWidth_ = width;
    if (popup_ && popup_->width() < width) popup_->resize(static_cast<int>(width), popup_->height());
}

void TuiMenuItemsEx::UpdateMenuState() {
    TuiMenuBox* box = Box();
    if (!box) return;
    auto& boxItems = box->BoxItems();
    // Only Checked is copied, for as many rows as both lists have. The rows come from the last
    // prepare, so items added since then appear only at the next showing.
    for (int i = 0; i < Count() && i < static_cast<int>(boxItems.size()); ++i)
        boxItems[static_cast<std::size_t>(i)].IsChecked = Items(i)->Checked;
    box->update();
}

bool TuiMenuItemsEx::GetIsMenuOpened() const { return popup_ && popup_->isVisible(); }

TuiMenuBox* TuiMenuItemsEx::Box() const { return popup_ ? popup_->Box() : nullptr; }

const TMenuParams* TuiMenuItemsEx::EffectiveParams() const {
    // nullptr without custom parameters; otherwise the root's parameters or this level's own, as
    // UseParentParameter chooses.
    if (!root_->UseCustomMenuParams) return nullptr;
    return UseParentParameter ? &root_->Parameters : &Parameters;
}

QFont TuiMenuItemsEx::EffectiveFont() const {
    return root_->UseCustomMenuParams ? root_->Parameters.ItemFont : DefaultItemFont;
}

double TuiMenuItemsEx::LevelItemHeight() const {
    if (!root_->UseCustomMenuParams) return 40;
    // The root's height is raised to at least 20 (12 gives 20), and this level's own height is
    // used as it is.
    if (UseParentParameter) return std::max(root_->Parameters.ItemHeight, 20.0);
    return Parameters.ItemHeight;
}

void TuiMenuItemsEx::prepare(QWidget* popupParent) {
    const TMenuParams* params = EffectiveParams();
    const int levelHeight = static_cast<int>(LevelItemHeight());
    const QCursor cursor = params ? params->ItemCursor : QCursor(Qt::ArrowCursor);

    const Qt::WindowFlags kFlags = TuiMenuPopup::kWindowFlags;
    // The first showing creates the popup. Later showings reuse it and only reparent it when a
    // different window or parent popup opens the level.
    if (!popup_) {
        popup_ = new TuiMenuPopup(this, popupParent);
        popup_->setWindowFlags(kFlags);
        popup_->resize(100, 0);
    } else if (popup_->parentWidget() != popupParent) {
        popup_->setParent(popupParent, kFlags);
    }
    TuiMenuBox* box = popup_->Box();
    box->ResetTracking();
    if (params) box->ShowSelectedState = params->MenuShowSelectedState;
    auto& boxItems = box->BoxItems();
    // One row per item, so row i always describes item i.
    boxItems.resize(static_cast<std::size_t>(Count()));

    const std::int64_t remembered = TuiMenuEx::RememberedSelectedID();
    int selected = -1;
    int total = 0;
    for (int i = 0; i < Count(); ++i) {
        const TuiMenuItemEx* item = Items(i);
        TuiMenuBoxItem& b = boxItems[static_cast<std::size_t>(i)];
        b.Text = Translate(item->Caption);
        b.ItemID = item->ItemID();
        b.IsExtender = item->HasSubItems();
        b.IsChecked = item->Checked;
        b.IsSelected = item->IsSelected;
        b.Visible = item->Visible;
        b.ImageIndex = item->ImageIndex;
        b.Cursor = cursor;
        // ItemHeight 0 falls back to the level's height. Hidden items add nothing to the total.
        b.Height = item->ItemHeight != 0 ? static_cast<int>(item->ItemHeight) : levelHeight;
        if (b.Visible) total += b.Height;
        // Only IDs that fit in 32 bits can match an item.
        b.IsCurrent = (remembered >> 32) == 0 && remembered != 0 && remembered == static_cast<std::int64_t>(b.ItemID);
        // The first row whose ID equals the remembered ID is selected. When there is none, the
        // level's own ItemIndex is used, which forgetPositions set to -1. Example: a remembered
        // 302 marks the row of item number 2 under item 3, whatever that row's index is.
        if (selected < 0 && b.IsCurrent) selected = i;
    }
    box->SetItemIndex(selected >= 0 ? selected : ItemIndex);

    int height = total;
    if (params && UseParentParameter) {
        // Without custom parameters the height is just the row total; for example, three visible
        // rows of 40 give 120.
        height += params->BGMargins.top() + params->BGMargins.bottom();
    } else if (params) {
        height += 5 + root_->Parameters.BGMargins.top() + root_->Parameters.BGMargins.bottom() +
                  Parameters.BGMargins.top() + Parameters.BGMargins.bottom();
    }
    // A custom height overrides the whole sum. The result is then cut to the primary screen's
    // height.
    if (params && params->CustomHeight != 0) height = static_cast<int>(params->CustomHeight);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        height = std::min(height, screen->geometry().height());

    // The caption with the most characters decides the width (the first one on a tie).
    QString longest;
    for (const TuiMenuBoxItem& b : boxItems)
        if (b.Text.size() > longest.size()) longest = b.Text;
    const int margins = params ? params->BGMargins.left() + params->BGMargins.right() : 0;
    // The width is the longest caption's pixel advance plus 100 plus the side margins. A fixed
    // item width applies only with this level's own parameters, a custom width overrides both, and
    // maxItemWidth_ is the floor.
    int width = QFontMetrics(EffectiveFont()).horizontalAdvance(longest) + 100 + margins;
    if (params && !UseParentParameter && !Parameters.ItemAutoSize)
        width = static_cast<int>(Parameters.ItemWidth) + margins;
    if (params && params->CustomWidth != 0) width = static_cast<int>(params->CustomWidth);
    width = std::max(width, static_cast<int>(maxItemWidth_));
    // An open popup keeps its width, and only its height follows the items.
    if (!popup_->isVisible()) popup_->resize(width, height);
    else popup_->resize(popup_->width(), height);
    box->update();
}

void TuiMenuItemsEx::ShowAt(const QRect& target, const QRect& holder, int placement,
                            const QRectF* placementRect, QWidget* parentPopup) {
    // The popup is prepared first because the placement below needs its final size.
    prepare(parentPopup ? parentPopup : root_->PopupParent());
    const QSize size = popup_->size();
    QRect t = target;
    if (placementRect)
        t = QRect(target.topLeft() + placementRect->topLeft().toPoint(), placementRect->size().toSize());

    QPoint pos;
    switch (placement) {
    case vgPlacementTop: pos = QPoint(t.left(), t.top() - size.height()); break;
    case vgPlacementLeft: pos = QPoint(t.left() - size.width(), t.top()); break;
    // QRect::right() is the last pixel inside the rectangle, so +1 starts just beyond it.
    case vgPlacementRight: pos = QPoint(t.right() + 1, t.top()); break;
    case vgPlacementCenter: pos = t.center() - QPoint(size.width() / 2, size.height() / 2); break;
    case vgPlacementBottomCenter: pos = QPoint(t.center().x() - size.width() / 2, t.bottom() + 1); break;
    case vgPlacementTopCenter:
        pos = QPoint(t.center().x() - size.width() / 2, t.top() - size.height());
        break;
    case vgPlacementLeftCenter:
        pos = QPoint(t.left() - size.width(), t.center().y() - size.height() / 2);
        break;
    case vgPlacementRightCenter:
        pos = QPoint(t.right() + 1, t.center().y() - size.height() / 2);
        break;
    // The rectangle's top-left is used as screen coordinates here, without the target offset.
    case vgPlacementAbsolute: pos = placementRect ? placementRect->topLeft().toPoint() : t.topLeft(); break;
    case vgPlacementMouse: pos = QCursor::pos(); break;
    case vgPlacementMouseCenter: pos = QCursor::pos() - QPoint(size.width() / 2, size.height() / 2); break;
    case vgPlacementBottom:
    default: pos = QPoint(t.left(), t.bottom() + 1); break;
    }

    QScreen* screen = QGuiApplication::screenAt(target.center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->geometry();
        // No room on the right: a sub-menu opens on the left of its parent menu.
        if (target.left() + target.width() + size.width() >= area.right() + 1) {
            if (placementRect) {
                pos += QPoint(-target.width(), 20);
            } else {
                pos.setX(holder.left() - size.width());
            }
        }
        // The popup is pulled up so that its bottom fits, then held below the screen's top; the
        // top edge wins for a popup taller than the screen.
        if (pos.y() + size.height() > area.bottom() + 1) pos.setY(area.bottom() + 1 - size.height());
        pos.setY(std::max(pos.y(), area.top()));
    }
    popup_->move(pos);
    popup_->show();
    popup_->raise();
    // LevelShown installs the root's application filter only once, however many levels open.
    root_->LevelShown();
    popup_->Box()->AnnouncePosition();
}

void TuiMenuItemsEx::CloseSubMenus() {
    for (const auto& item : items_) {
        TuiMenuItemsEx& sub = item->SubItems();
        // A level that was never shown has no popup, and ClosePopup passes over it.
        sub.CloseSubMenus();
        sub.ClosePopup();
    }
}

void TuiMenuItemsEx::ClosePopup() {
    // The popup is hidden, not destroyed, and is reused at the next showing.
    if (popup_ && popup_->isVisible()) popup_->hide();
}

}  // namespace orn::ui
