// Items and levels of the popup menu TuiMenuEx.
//
// Item IDs encode the position in the tree: a top-level item numbered n has ID n, a sub-item m of
// item k has k*100 + m, a third level k*10000 + m*100 + j. An item's number is the lowest n >= 1
// that no item of its level uses, either as its number or as its name "Item<n>", so the k-th item
// added to a level is number k even when earlier items were renamed.
#pragma once

#include <QFont>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QVector>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "common/ui/TMenuParams.h"

class QWidget;

namespace orn::ui {

class TuiMenuEx;
class TuiMenuItemsEx;
class TuiMenuItemEx;
class TuiMenuBox;
class TuiMenuPopup;

// (Sender, ABufferPointer, ASize)
using TuiMenuItemExEvent = std::function<void(TuiMenuItemEx*, const void*, int)>;

class TuiMenuItemEx {
public:
    TuiMenuItemEx(TuiMenuItemsEx* collection, int number);
    ~TuiMenuItemEx();

    QString Name, Caption, Hint, Data, Description, ShortDescription;
    QImage Bitmap, BitmapOver, BitmapDown;  // kept; the menu does not draw them
    TuiMenuItemExEvent OnClick;
    bool Enabled = true, Visible = true, RadioItem = false, Default = false, Checked = false;
    int ShortCut = 0;
    int ImageIndex = -1;
    double ItemHeight = 0;  // 0 = the level's height
    bool IsSelected = false;

    std::uint32_t ItemID() const;
    int Number() const { return number_; }
    TuiMenuItemsEx& SubItems() { return *subItems_; }
    const TuiMenuItemsEx& SubItems() const { return *subItems_; }
    bool HasSubItems() const;
    TuiMenuItemsEx* Collection() const { return collection_; }
    int Index() const;

private:
    TuiMenuItemsEx* collection_;
    int number_;
    std::unique_ptr<TuiMenuItemsEx> subItems_;
};

class TuiMenuItemsEx {
public:
    // A level of the menu: the top level (ownerItem null) or the sub-items of ownerItem.
    TuiMenuItemsEx(TuiMenuEx* root, TuiMenuItemEx* ownerItem);
    ~TuiMenuItemsEx();
    TuiMenuItemsEx(const TuiMenuItemsEx&) = delete;
    TuiMenuItemsEx& operator=(const TuiMenuItemsEx&) = delete;

    TuiMenuItemEx& Add(const QString& caption = {});
    void Delete(int index);
    void Clear();
    int Count() const { return static_cast<int>(items_.size()); }
    TuiMenuItemEx* Items(int index) const;
    // The item of that ID in this level or below, nullptr when none.
    TuiMenuItemEx* FindByID(std::uint32_t id) const;

    QVector<QImage> Images;  // the level's image list; empty = no icons
    int ItemIndex = -1;
    TMenuParams Parameters;
    bool UseParentParameter = true;
    QFont DefaultItemFont;  // "Tahoma" 11, used without custom parameters

    TuiMenuItemEx* OwnerItem() const { return ownerItem_; }
    TuiMenuEx* RootMenu() const { return root_; }
    std::uint32_t BaseID() const;  // 0 for the top level, else the owner's ID

    void SetItemCheckedState(int itemIndex, bool state);
    void ItemSetMaxSize(double width);
    void UpdateMenuState();
    bool GetIsMenuOpened() const;

    // Shown state (created at the first showing, kept for the menu's life).
    TuiMenuPopup* Popup() const { return popup_; }
    TuiMenuBox* Box() const;
    // Prepares and shows this level at a rectangle on the screen; holder = the window that holds
    // the target (its left edge is where a popup that does not fit on the right goes).
    // parentPopup: the popup of the level that opens this one (a sub-menu), which it is placed
    // against; null = the window the menu was opened from.
    void ShowAt(const QRect& targetGlobal, const QRect& holderGlobal, int placement,
                const QRectF* placementRect, QWidget* parentPopup = nullptr);
    void ClosePopup();
    // Closes the open sub-menus of this level's items, deepest first.
    void CloseSubMenus();
    // Effective look and sizes.
    const TMenuParams* EffectiveParams() const;  // nullptr = no custom parameters
    QFont EffectiveFont() const;
    double LevelItemHeight() const;

private:
    friend class TuiMenuItemEx;
    void prepare(QWidget* popupParent);

    TuiMenuEx* root_;
    TuiMenuItemEx* ownerItem_;
    std::vector<std::unique_ptr<TuiMenuItemEx>> items_;
    QPointer<TuiMenuPopup> popup_;
    double maxItemWidth_ = 0;
};

}  // namespace orn::ui
