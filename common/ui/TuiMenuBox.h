// The shown form of one menu level: a borderless popup window holding a box that draws the
// items, tracks the mouse and takes the keys. Each level is a Qt popup whose parent is the window
// or level that opened it, so that Wayland compositors place it against that parent (xdg-popup)
// as X11 does.
#pragma once

#include <QCursor>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <vector>

namespace orn::ui {

class TuiMenuItemsEx;

struct TuiMenuBoxItem {
    QString Text;  // the translated caption
    std::uint32_t ItemID = 0;
    bool IsChecked = false;
    bool IsSelected = false;
    bool IsExtender = false;  // has a sub-menu
    bool IsCurrent = false;   // the item of the ID the menu was opened with
    bool Visible = true;
    int Height = 0;
    int ImageIndex = -1;
    QCursor Cursor;
};

enum class TuiHighlight { Normal, Over, Down };

class TuiMenuBox : public QWidget {
    Q_OBJECT
public:
    TuiMenuBox(TuiMenuItemsEx* level, QWidget* parent);

    TuiMenuItemsEx* Level() const { return level_; }
    std::vector<TuiMenuBoxItem>& BoxItems() { return items_; }
    const std::vector<TuiMenuBoxItem>& BoxItems() const { return items_; }
    int ItemIndex() const { return itemIndex_; }
    // Selects an item: it gets the selected look (unless it has a sub-menu), the level's
    // ItemIndex follows, OnChange fires.
    void SetItemIndex(int index);
    int HoveredIndex() const { return hovered_; }
    int PressedIndex() const { return pressed_; }
    bool ShowCheckBox = true;
    bool ShowSelectedState = true;

    QRect ItemRect(int index) const;
    int ItemAt(const QPoint& pos) const;  // -1 outside the items
    TuiHighlight HighlightOf(int index) const;
    // Forgets hover and press (a new showing starts clean).
    void ResetTracking();
    // Tells accessibility tools which item the user is on (the level itself when none).
    void AnnouncePosition();
    // Chooses an item as a click on it would (the accessibility press action): a plain item is
    // clicked and the menu closes; an item with sub-items opens them with the keys in them.
    void ActivateItem(int index);

    std::function<void(TuiMenuBox*)> OnChange;

    // The box of a shown menu level under a global point (the topmost level first), if any.
    static TuiMenuBox* OpenBoxAt(const QPoint& globalPos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void hoverItem(int index);
    // Closes the menu and clicks the item at `index` of this level.
    void clickLeaf(int index);
    void openSubMenuByKey(int index);
    void moveByKey(int index);

    TuiMenuItemsEx* level_;
    std::vector<TuiMenuBoxItem> items_;
    int itemIndex_ = -1;
    int hovered_ = -1;
    int pressed_ = -1;
};

class TuiMenuPopup : public QWidget {
    Q_OBJECT
public:
    TuiMenuPopup(TuiMenuItemsEx* level, QWidget* parent);
    TuiMenuBox* Box() const { return box_; }
    TuiMenuItemsEx* Level() const { return level_; }
    void Detach() { level_ = nullptr; }  // the level is going away
    static constexpr Qt::WindowFlags kWindowFlags = Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint;

protected:
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool forwardToOtherLevel(QMouseEvent* event);

    TuiMenuItemsEx* level_;
    TuiMenuBox* box_;
};

}  // namespace orn::ui
