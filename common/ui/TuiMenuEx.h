// A cascading popup menu with check marks, sub-menu arrows, the highlighted current choice, and
// items addressed by item IDs (see TuiMenuItems.h).
//
// The remembered selected ID is one value for the whole program, shared by every TuiMenuEx and
// reset to 0 whenever one is created: the level item with that ID is shown selected.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>

#include <cstdint>
#include <functional>
#include <memory>

#include "common/ui/TMenuParams.h"
#include "common/ui/TuiMenuBox.h"
#include "common/ui/TuiMenuItems.h"

class QWidget;

namespace orn {
class TuiFunctionManager;
}

namespace orn::ui {

enum TvgPlacement {
    vgPlacementBottom,
    vgPlacementTop,
    vgPlacementLeft,
    vgPlacementRight,
    vgPlacementCenter,
    vgPlacementBottomCenter,
    vgPlacementTopCenter,
    vgPlacementLeftCenter,
    vgPlacementRightCenter,
    vgPlacementAbsolute,
    vgPlacementMouse,
    vgPlacementMouseCenter
};

// (Sender, AMenuItemName, AMenuItemID, ABufferPointer, ASize)
using TuiMenuItemsExEvent =
    std::function<void(TuiMenuItemEx*, const QString&, std::uint32_t, const void*, int)>;
// Sender = the level whose popup closed.
using TuiMenuCloseEvent = std::function<void(TuiMenuItemsEx*)>;

class TuiMenuEx : public QObject {
    Q_OBJECT
public:
    explicit TuiMenuEx(QObject* parent = nullptr);
    ~TuiMenuEx() override;

    TuiMenuItemsEx& Items() { return *items_; }
    TMenuParams Parameters;
    bool UseCustomMenuParams = false;
    TuiFunctionManager* FunctionManager = nullptr;  // not owned
    int FunctionItemIndex = -1;
    std::uint32_t SelectionID = 0;  // public, not used by the menu
    // Keys choose as well as move: Enter clicks a plain item, Right and Enter open a sub-menu
    // with the keys in it, Left and Escape in a sub-menu go back to its parent.
    bool KeyboardChoice = false;
    TuiMenuItemsExEvent OnItemsClick;
    TuiMenuCloseEvent OnMenuClose;

    // True while the top-level popup is open.
    bool IsMenuOpen() const;
    // These mark the item of `selectedMenuID` alone: no level keeps a position from before.
    void ShowMainMenu(std::int64_t selectedMenuID, QWidget* placementTarget, TvgPlacement placement);
    void ShowMainMenu(std::int64_t selectedMenuID, QWidget* placementTarget, TvgPlacement placement,
                      const QRectF& placementRectangle);
    // Shows without changing the remembered selected ID.
    void ShowMainMenu(QWidget* placementTarget, TvgPlacement placement);
    // Closes every popup of the menu tree.
    void CloseAll();

    static std::int64_t RememberedSelectedID();
    QWidget* PopupParent() const { return popupParent_; }

    // Used by the levels.
    void PerformClick(TuiMenuItemEx* item);
    void NotifyClosed(TuiMenuItemsEx* level);
    void LevelShown();
    // The box that takes the keys typed while the menu is open (no keyboard grab: keys reach the
    // menu while one of the program's windows is active).
    void SetKeyboardBox(TuiMenuBox* box) { keyboardBox_ = box; }

signals:
    void itemsClick(std::uint32_t itemId);
    void menuClosed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void show(QWidget* target, TvgPlacement placement, const QRectF* placementRectangle);
    void forgetPositions(TuiMenuItemsEx& level);
    bool isMenuWindow(QObject* object) const;

    std::unique_ptr<TuiMenuItemsEx> items_;
    QPointer<QWidget> popupParent_;
    QPointer<TuiMenuBox> keyboardBox_;
    bool filtering_ = false;
    // Objects the menu takes key presses at, after a screen reader had them first.
    QList<QPointer<QObject>> keyTargets_;
    const QEvent* passedOn_ = nullptr;  // compared only: the press on its way to the receiver
};

}  // namespace orn::ui
