/*
 * Draws and drives one menu level. TuiMenuPopup is the level's popup window and keeps a TuiMenuBox
 * filling it. While it is the topmost popup, it passes pointer events that fall over other open
 * levels on to those levels' boxes. The box holds the item list, the keyboard index (mirrored into
 * the level's ItemIndex) and the hovered and pressed indexes. Hit testing, highlighting and
 * painting all rest on ItemRect. Hovering or using the keys opens sub-levels and moves keyboard
 * ownership through the root menu's SetKeyboardBox. Releasing the button on a plain item runs
 * clickLeaf, which closes every level, resets the other levels' positions and performs the click.
 * Each change of position is announced to accessibility tools.
 */
#include "common/ui/TuiMenuBox.h"

#include <QApplication>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "common/ui/TuiMenuAccessible.h"
#include "common/ui/TuiMenuEx.h"
#include "common/ui/TuiMenuItems.h"

namespace orn::ui {

namespace {

// Looks used when the menu has no custom parameters.
const QColor kPlainBack(0xF4, 0xF4, 0xF4);
const QColor kPlainOver(0xCC, 0xE4, 0xF7);
const QColor kPlainDown(0x99, 0xC9, 0xEF);
const QColor kPlainFrame(0xA0, 0xA0, 0xA0);

// Without custom parameters the plain look has zero margins.
int leftMargin(const TMenuParams* p) { return p ? p->BGMargins.left() : 0; }
int rightMargin(const TMenuParams* p) { return p ? p->BGMargins.right() : 0; }
int topMargin(const TMenuParams* p) { return p ? p->BGMargins.top() : 0; }

}  // namespace

// Called from every box, so the accessibility factory is in place before the box's interface is
// first asked for.
TuiMenuBox::TuiMenuBox(TuiMenuItemsEx* level, QWidget* parent) : QWidget(parent), level_(level) {
    InstallMenuAccessibility();
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);  // keys are handed over by the menu, never by focus
    // Qt does not clear the background, so paintEvent must cover the whole rectangle on every
    // paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TuiMenuBox::ResetTracking() {
    hovered_ = -1;
    pressed_ = -1;
}

// Adds up the heights of the visible items above the index, starting at the top margin. Example:
// top margin 2, heights 20, 20 (hidden), 24 put item 2 at y=22. Hidden or out-of-range items get
// an empty rect, which ItemAt never matches.
QRect TuiMenuBox::ItemRect(int index) const {
    if (index < 0 || index >= static_cast<int>(items_.size()) || !items_[static_cast<std::size_t>(index)].Visible)
        return {};
    const TMenuParams* p = level_ ? level_->EffectiveParams() : nullptr;
    int y = topMargin(p);
    for (int i = 0; i < index; ++i)
        if (items_[static_cast<std::size_t>(i)].Visible) y += items_[static_cast<std::size_t>(i)].Height;
    return QRect(leftMargin(p), y, width() - leftMargin(p) - rightMargin(p),
                 items_[static_cast<std::size_t>(index)].Height);
}

int TuiMenuBox::ItemAt(const QPoint& pos) const {
    for (int i = 0; i < static_cast<int>(items_.size()); ++i)
        if (ItemRect(i).contains(pos)) return i;
    return -1;
}

TuiHighlight TuiMenuBox::HighlightOf(int index) const {
    // Priority order: hover wins unless that item is also the pressed one. While a press lasts,
    // only the pressed item is Down. Example: hovered 2 and pressed 3 give Over on 2 and Down on
    // 3.
    if (index == hovered_ && index != pressed_) return TuiHighlight::Over;
    if (pressed_ >= 0) return index == pressed_ ? TuiHighlight::Down : TuiHighlight::Normal;
    // With no hover or press, the selected keyboard item keeps the Down look when
    // ShowSelectedState is set.
    if (ShowSelectedState && index == itemIndex_ && index >= 0 &&
        items_[static_cast<std::size_t>(index)].IsSelected)
        return TuiHighlight::Down;
    return TuiHighlight::Normal;
}

void TuiMenuBox::SetItemIndex(int index) {
    // Any value outside -1 to count-1 means no selection.
    if (index < -1 || index >= static_cast<int>(items_.size())) index = -1;
    // The old item's flag is cleared first, so at most one item is ever marked selected.
    if (itemIndex_ >= 0 && itemIndex_ < static_cast<int>(items_.size()))
        items_[static_cast<std::size_t>(itemIndex_)].IsSelected = false;
    itemIndex_ = index;
    if (index >= 0) {
        TuiMenuBoxItem& item = items_[static_cast<std::size_t>(index)];
        // An item that opens a sub-menu does not keep the selected look.
        item.IsSelected = !item.IsExtender;
    }
    // Mirrored into the level so the position is still there when the level is shown again.
    if (level_) level_->ItemIndex = index;
    if (OnChange) OnChange(this);
    update();
    AnnouncePosition();
}

void TuiMenuBox::AnnouncePosition() {
    if (isVisible()) NotifyMenuPosition(this, hovered_ >= 0 ? hovered_ : itemIndex_);
}

void TuiMenuBox::hoverItem(int index) {
    // A repeated hover of the same item returns early; without this, every pointer move would
    // close and reopen its sub-menu.
    if (index == hovered_) return;
    hovered_ = index;
    if (index >= 0) setCursor(items_[static_cast<std::size_t>(index)].Cursor);
    update();
    if (index >= 0) AnnouncePosition();
    if (!level_) return;
    // Any open sub-level of this level is closed before the new item is handled, so only one
    // branch stays open.
    level_->CloseSubMenus();
    if (index < 0) return;
    TuiMenuItemEx* item = level_->Items(index);
    if (item && item->HasSubItems()) {
        const QRect r = ItemRect(index);
        const QRect target(mapToGlobal(r.topLeft()), r.size());
        const QRect holder(window()->mapToGlobal(QPoint(0, 0)), window()->size());
        item->SubItems().ShowAt(target, holder, vgPlacementRight, nullptr, window());
    } else {
        // Hovering a plain item gives the keys to this level.
        level_->RootMenu()->SetKeyboardBox(this);
    }
}

void TuiMenuBox::mouseMoveEvent(QMouseEvent* event) {
    const int index = ItemAt(event->position().toPoint());
    // Moves over gaps leave the hover as it is; only leaveEvent clears it.
    if (index >= 0) hoverItem(index);
}

void TuiMenuBox::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const int index = ItemAt(event->position().toPoint());
    if (index < 0) return;
    // Set before SetItemIndex, whose repaint then shows the Down look.
    pressed_ = index;
    SetItemIndex(index);
}

void TuiMenuBox::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const int index = ItemAt(event->position().toPoint());
    // The pressed index is kept so that a release over a different item can be told apart from a
    // click.
    const int pressedAt = pressed_;
    pressed_ = -1;
    hovered_ = -1;
    update();
    if (!level_ || index < 0) return;
    TuiMenuItemEx* item = level_->Items(index);
    if (!item) return;
    if (item->HasSubItems()) {
        // A click opens the sub-menu, as pointing at it does.
        if (!item->SubItems().GetIsMenuOpened()) hoverItem(index);
        return;
    }
    // Let the pressed look be painted before the menu goes.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // itemIndex_ was set at press time; a release away from the pressed item passes -1 instead.
    clickLeaf(index == pressedAt ? itemIndex_ : -1);
}

void TuiMenuBox::clickLeaf(int index) {
    // The root and this level are read before CloseAll, which hides every level.
    TuiMenuEx* root = level_->RootMenu();
    TuiMenuItemsEx* self = level_;
    root->CloseAll();
    // Every other level forgets its position.
    std::function<void(TuiMenuItemsEx&)> reset = [&](TuiMenuItemsEx& level) {
        if (&level != self) level.ItemIndex = -1;
        for (int i = 0; i < level.Count(); ++i) reset(level.Items(i)->SubItems());
    };
    reset(root->Items());
    if (TuiMenuItemEx* clicked = self->Items(index)) root->PerformClick(clicked);
}

// Opens the sub-level as hovering does, but then puts its first item under the keys when it has no
// position yet. hovered_ is set directly rather than through hoverItem, so no deeper level opens.
void TuiMenuBox::openSubMenuByKey(int index) {
    TuiMenuItemEx* item = level_ ? level_->Items(index) : nullptr;
    if (!item || !item->HasSubItems()) return;
    level_->CloseSubMenus();
    const QRect r = ItemRect(index);
    const QRect target(mapToGlobal(r.topLeft()), r.size());
    const QRect holder(window()->mapToGlobal(QPoint(0, 0)), window()->size());
    item->SubItems().ShowAt(target, holder, vgPlacementRight, nullptr, window());
    if (TuiMenuBox* sub = item->SubItems().Box()) {
        if (sub->ItemIndex() < 0) sub->SetItemIndex(0);
        sub->hovered_ = sub->ItemIndex();
        sub->update();
        sub->AnnouncePosition();
        level_->RootMenu()->SetKeyboardBox(sub);
    }
}

void TuiMenuBox::moveByKey(int index) {
    SetItemIndex(index);
    // Only in keyboard-choice mode does the keyboard position also close sub-levels and show the
    // hover look; otherwise only the selection moves.
    if (level_ && level_->RootMenu()->KeyboardChoice) {
        // The keyboard position shows as the hover look, also on items with sub-items.
        level_->CloseSubMenus();
        hovered_ = itemIndex_;
        update();
        AnnouncePosition();
    }
}

void TuiMenuBox::ActivateItem(int index) {
    // Rejects indexes outside the items. An extender is selected and opened with the keys inside
    // it; a plain item is selected and then clicked.
    if (!level_ || index < 0 || index >= static_cast<int>(items_.size())) return;
    TuiMenuItemEx* item = level_->Items(index);
    if (!item) return;
    if (item->HasSubItems()) {
        SetItemIndex(index);
        openSubMenuByKey(index);
        return;
    }
    SetItemIndex(index);
    clickLeaf(index);
}

void TuiMenuBox::leaveEvent(QEvent*) {
    // Sub-menus stay open when the pointer leaves; only the hover look goes.
    hovered_ = -1;
    update();
}

void TuiMenuBox::keyPressEvent(QKeyEvent* event) {
    const int count = static_cast<int>(items_.size());
    // A level with no items ignores every key.
    if (count == 0) return;
    const bool choice = level_ && level_->RootMenu()->KeyboardChoice;
    const bool extender = itemIndex_ >= 0 && items_[static_cast<std::size_t>(itemIndex_)].IsExtender;
    // Only a sub-level has an owner item; at the top level the Left and Escape cases fall through
    // to the general handling below.
    TuiMenuItemEx* owner = level_ ? level_->OwnerItem() : nullptr;
    if (choice) {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (itemIndex_ >= 0) ActivateItem(itemIndex_);
            return;
        case Qt::Key_Right:
            if (extender) {
                openSubMenuByKey(itemIndex_);
                return;
            }
            break;
        case Qt::Key_Left:
        case Qt::Key_Escape:
            // Closes this sub-level and hands the keys back to the parent box, showing its
            // position with the hover look.
            if (owner) {
                // Back to the parent level, which keeps the keys from here on.
                TuiMenuItemsEx* parent = owner->Collection();
                level_->CloseSubMenus();
                level_->ClosePopup();
                if (TuiMenuBox* box = parent->Box()) {
                    box->hovered_ = box->ItemIndex();
                    box->update();
                    box->AnnouncePosition();
                    level_->RootMenu()->SetKeyboardBox(box);
                }
                return;
            }
            break;
        default: break;
        }
    }
    switch (event->key()) {
    case Qt::Key_Home: moveByKey(0); return;
    case Qt::Key_End: moveByKey(count - 1); return;
    case Qt::Key_Up:
    // Clamped at the ends: Up on item 0 stays on 0, and with no position (-1) both Up and Down go
    // to item 0. Outside keyboard-choice mode, Left and Right act as Up and Down.
    case Qt::Key_Left: moveByKey(std::max(itemIndex_ - 1, 0)); return;
    case Qt::Key_Down:
    case Qt::Key_Right: moveByKey(std::min(itemIndex_ + 1, count - 1)); return;
    case Qt::Key_Escape:
        // At this point, Escape closes the whole menu.
        if (level_) level_->RootMenu()->CloseAll();
        return;
    default: break;
    }
    // Jumps to the first item whose caption starts with the typed character, ignoring case. The
    // search always starts at item 0, so pressing the same letter again stays on the same item.
    const QString typed = event->text();
    if (typed.isEmpty() || !typed.at(0).isPrint()) return;
    for (int i = 0; i < count; ++i) {
        if (items_[static_cast<std::size_t>(i)].Text.startsWith(typed.at(0), Qt::CaseInsensitive)) {
            moveByKey(i);
            break;
        }
    }
    // The key is accepted even when no caption matches.
    event->accept();  // typed characters are consumed
}

void TuiMenuBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const TMenuParams* params = level_ ? level_->EffectiveParams() : nullptr;
    const TuiMenuEx* root = level_ ? level_->RootMenu() : nullptr;
    const bool custom = params != nullptr;

    // Background and frame.
    if (custom) {
        // Black is filled first because opaque painting skips clearing, so a translucent BGFill
        // blends over a known colour.
        p.fillRect(rect(), Qt::black);
        p.fillRect(rect(), params->BGFill);
        if (!params->BGImage.isNull()) p.drawImage(rect(), params->BGImage);
        p.setPen(QColor(0x6A, 0x0C, 0x04));
    } else {
        p.fillRect(rect(), kPlainBack);
        p.setPen(kPlainFrame);
    }
    // The half-pixel inset puts the 1-pixel antialiased frame on whole pixels.
    p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));

    const QFont font = level_ ? level_->EffectiveFont() : this->font();
    const QMargins padding = custom ? params->MenuTextPadding : QMargins(3, 1, 3, 1);
    // The plain look always marks the selected item; the custom look does so only when
    // MenuShowSelectedCheckMark is set; with no root the mark is shown.
    const bool showCheckMarkForSelected = root ? root->Parameters.MenuShowSelectedCheckMark || !custom : true;
    for (int i = 0; i < static_cast<int>(items_.size()); ++i) {
        const TuiMenuBoxItem& item = items_[static_cast<std::size_t>(i)];
        if (!item.Visible) continue;
        const QRect r = ItemRect(i);
        switch (HighlightOf(i)) {
        case TuiHighlight::Over: p.fillRect(r, custom ? params->ItemOverFill : QBrush(kPlainOver)); break;
        case TuiHighlight::Down: p.fillRect(r, custom ? params->ItemDownFill : QBrush(kPlainDown)); break;
        case TuiHighlight::Normal:
            if (custom && params->ItemNormalFill.style() != Qt::NoBrush) p.fillRect(r, params->ItemNormalFill);
            break;
        }

        int textLeft = r.left() + padding.left();
        // Icon from the level's image list.
        if (level_ && !level_->Images.isEmpty() && item.ImageIndex >= 0 &&
            item.ImageIndex < level_->Images.size()) {
            // The icon is a square 4 pixels shorter than the row. Example: a 20-pixel row gets a
            // 16-pixel icon, and the caption moves right by 20.
            const int side = r.height() - 4;
            p.drawImage(QRect(textLeft, r.top() + 2, side, side), level_->Images[item.ImageIndex]);
            textLeft += side + 4;
        }
        // Check box and check mark, in the left padding.
        const QRectF checkRect(r.left() + 2, r.center().y() - 5.5, 11, 11);
        if (custom && params->ItemShowCheck && ShowCheckBox) {
            p.setPen(QPen(params->ItemCheckFill, 1));
            p.setBrush(Qt::NoBrush);
            p.drawRect(checkRect);
        }
        // ShowCheckBox off hides both the box and the mark, even on checked items.
        const bool markShown = item.IsChecked || (item.IsSelected && showCheckMarkForSelected);
        if (markShown && ShowCheckBox) {
            if (custom && !params->ItemCheckImage.isNull()) {
                p.drawImage(checkRect, params->ItemCheckImage);
            } else {
                QPainterPath mark;
                mark.moveTo(checkRect.left() + 1.5, checkRect.center().y());
                mark.lineTo(checkRect.left() + 4.5, checkRect.bottom() - 1.5);
                mark.lineTo(checkRect.right() - 0.5, checkRect.top() + 1);
                p.setPen(QPen(custom ? params->ItemCheckFill : QBrush(Qt::black), 2.0, Qt::SolidLine,
                              Qt::RoundCap, Qt::RoundJoin));
                p.setBrush(Qt::NoBrush);
                p.drawPath(mark);
            }
        }
        // Caption, with a soft shadow when the menu has its own look.
        const QRect textRect(textLeft, r.top() + padding.top(), r.right() - textLeft - padding.right() - 12,
                             r.height() - padding.top() - padding.bottom());
        p.setFont(font);
        if (custom) {
            // The shadow is the same caption, offset by one pixel and drawn in translucent black
            // before the real text.
            p.setPen(QColor(0, 0, 0, 150));
            p.drawText(textRect.translated(1, 1), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, item.Text);
            p.setPen(QPen(params->ItemFontFill, 1));
        } else {
            p.setPen(Qt::black);
        }
        p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, item.Text);
        // Sub-menu arrow.
        if (item.IsExtender) {
            // A filled triangle 5 pixels wide and 8 pixels high, placed 10 pixels in from the
            // item's right edge.
            const qreal x = r.right() - 10;
            const qreal cy = r.center().y() + 0.5;
            QPainterPath arrow;
            arrow.moveTo(x, cy - 4);
            arrow.lineTo(x + 5, cy);
            arrow.lineTo(x, cy + 4);
            arrow.closeSubpath();
            p.setPen(Qt::NoPen);
            p.setBrush(custom ? params->ItemExtenderFill : QBrush(Qt::black));
            p.drawPath(arrow);
        }
    }
}

TuiMenuPopup::TuiMenuPopup(TuiMenuItemsEx* level, QWidget* parent)
    : QWidget(parent), level_(level), box_(new TuiMenuBox(level, this)) {
    // The popup is shown without taking activation, so focus stays with the window that opened the
    // menu; keys reach the box through the menu instead.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setObjectName(QStringLiteral("uiMenuPopup"));
    // While this level is the topmost popup Qt hands it every pointer move, also those over the
    // other levels: without tracking, moves with no button held would never reach them.
    setMouseTracking(true);
}

// While a sub-menu is open Qt hands every mouse event to it, the topmost popup: one over another
// level goes on to that level's box, and a press outside every level closes the whole menu (Qt
// would close the topmost popup only). Qt replays that press to the window below.
bool TuiMenuPopup::forwardToOtherLevel(QMouseEvent* event) {
    const QPoint global = event->globalPosition().toPoint();
    // Points inside this popup are left to normal handling, so OpenBoxAt is consulted only for
    // points outside it.
    if (rect().contains(event->position().toPoint())) return false;
    TuiMenuBox* other = TuiMenuBox::OpenBoxAt(global);
    if (!other) return false;
    // The event is rebuilt in the target box's coordinates, keeping the global position, buttons
    // and modifiers, and is delivered synchronously.
    QMouseEvent mapped(event->type(), other->mapFromGlobal(global), event->globalPosition(), event->button(),
                       event->buttons(), event->modifiers());
    QCoreApplication::sendEvent(other, &mapped);
    return true;
}

void TuiMenuPopup::mouseMoveEvent(QMouseEvent* event) {
    if (!forwardToOtherLevel(event)) QWidget::mouseMoveEvent(event);
}

void TuiMenuPopup::mouseReleaseEvent(QMouseEvent* event) {
    if (!forwardToOtherLevel(event)) QWidget::mouseReleaseEvent(event);
}

void TuiMenuPopup::mousePressEvent(QMouseEvent* event) {
    if (forwardToOtherLevel(event)) return;
    // A press over no level closes the whole menu. A detached popup falls through to the base
    // handling.
    if (level_ && !rect().contains(event->position().toPoint())) {
        level_->RootMenu()->CloseAll();
        return;
    }
    QWidget::mousePressEvent(event);
}

TuiMenuBox* TuiMenuBox::OpenBoxAt(const QPoint& globalPos) {
    // Gives the first visible popup that still has a level and whose geometry holds the point;
    // detached popups are skipped.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* popup = qobject_cast<TuiMenuPopup*>(w);
        if (popup && popup->isVisible() && popup->Level() && popup->geometry().contains(globalPos)) return popup->Box();
    }
    return nullptr;
}

// Keeps the box filling the whole popup.
void TuiMenuPopup::resizeEvent(QResizeEvent*) { box_->setGeometry(rect()); }

void TuiMenuPopup::hideEvent(QHideEvent*) {
    // The root is told whenever a level hides, including when Qt closes the popup itself; once the
    // popup is detached there is nothing to tell.
    if (level_) level_->RootMenu()->NotifyClosed(level_);
}

}  // namespace orn::ui
