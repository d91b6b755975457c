/*
 * Tests for TuiMenuEx, a tree of menu levels (TuiMenuItemsEx) holding items (TuiMenuItemEx), where
 * each open level is a popup drawn by a TuiMenuBox. The fixture builds the 17-item button function
 * menu with sub-menus under items 7, 8 and 9, places a small slot widget in a shown host window
 * and records every OnItemsClick call. Tests drive the menu either with events sent straight to a
 * box, or with QTest events delivered to the window so Qt's popup routing applies. They then check
 * item IDs, the remembered selected ID, highlight and open state, click delivery, keyboard
 * handling and popup geometry.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <QTest>

#include "common/ui/TuiFunctionManager.h"
#include "common/ui/TuiMenuEx.h"

namespace orn::ui {
namespace {

// The button function menu of the configuration window.
void buildFunctionMenu(TuiMenuEx& menu) {
    const QStringList top{"Click",       "Right Click", "Middle Button", "Forward",    "Backward", "Single Key",
                          "Combo Key",   "Basic",       "Advanced",      "Media",      "Macro",    "Fire key...",
                          "DPI Switch",  "DPI +",       "DPI -",         "Profile Switch", "Disable"};
    for (const QString& caption : top) {
        TuiMenuItemEx& item = menu.Items().Add();
        item.Name = caption;  // a stored form names its items; the IDs stay
        item.Caption = caption;
    }
    // Sub-items are added by caption only, so they keep default names; their IDs start at 801, 901
    // and 1001.
    for (const char* c : {"Cut", "Copy", "Paste", "Select All", "Find", "New", "Print", "Save"})
        menu.Items().Items(7)->SubItems().Add(QString::fromLatin1(c));
    for (const char* c : {"Switch Window", "Close Window", "Open Explorer", "Run", "Show Desktop", "Lock PC"})
        menu.Items().Items(8)->SubItems().Add(QString::fromLatin1(c));
    for (const char* c : {"Play/Pause", "Stop", "Previous Track", "Next Track", "Volume Up", "Volume Down", "Mute",
                          "Mute(Microphone)", "Refresh"})
        menu.Items().Items(9)->SubItems().Add(QString::fromLatin1(c));
    // Parameters take effect only while UseCustomMenuParams is true, as LookFollowsTheParameters
    // shows with 25-pixel items against 40 without.
    menu.Parameters = buttonFunctionMenuParams();
    menu.UseCustomMenuParams = true;
}

void send(QWidget* w, QEvent::Type type, const QPoint& pos, Qt::MouseButton button = Qt::NoButton) {
    // Only a press carries the button in the buttons state; moves and releases report none
    // pressed.
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::NoButton;
    QMouseEvent e(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
    // sendEvent delivers synchronously to the given widget, bypassing the window system and Qt's
    // popup routing.
    QApplication::sendEvent(w, &e);
}

// The pointer goes to the centre of the item's rectangle in the box's own coordinates.
void moveTo(TuiMenuBox* box, int index) { send(box, QEvent::MouseMove, box->ItemRect(index).center()); }

// The text argument carries the typed character used by first-letter search; navigation keys leave
// it empty.
void key(TuiMenuBox* box, int k, const QString& text = {}) {
    QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier, text);
    QApplication::sendEvent(box, &e);
}

// A pointer event as the window system reports it, to the window under the pointer, so that Qt's
// routing of popups applies as it does to a real pointer.
void systemPointer(TuiMenuBox* box, int index, QEvent::Type type = QEvent::MouseMove) {
    // QTest needs a QWindow, so the item's centre is mapped into the box's top-level widget and
    // sent to that widget's window handle.
    QWindow* window = box->window()->windowHandle();
    const QPoint at = box->mapTo(box->window(), box->ItemRect(index).center());
    if (type == QEvent::MouseMove) QTest::mouseMove(window, at);
    else if (type == QEvent::MouseButtonPress) QTest::mousePress(window, Qt::LeftButton, {}, at);
    else QTest::mouseRelease(window, Qt::LeftButton, {}, at);
}

// A click is a press followed by a release at the same item centre.
void systemClick(TuiMenuBox* box, int index) {
    systemPointer(box, index, QEvent::MouseButtonPress);
    systemPointer(box, index, QEvent::MouseButtonRelease);
}

class MenuTest : public testing::Test {
protected:
    void SetUp() override {
        // The host is shown before any menu opens, so mapToGlobal on the slot gives screen
        // positions for placing popups.
        host.setGeometry(20, 20, 400, 300);
        slot = new QWidget(&host);
        slot->setGeometry(10, 10, 128, 20);
        host.show();
        buildFunctionMenu(menu);
        // The callback copies each argument so tests can check name, ID, buffer pointer and size
        // after the menu has closed.
        menu.OnItemsClick = [this](TuiMenuItemEx*, const QString& name, std::uint32_t id, const void* buffer,
                                   int size) {
            clicks.push_back({name, id, buffer, size});
        };
    }
    struct Click {
        QString name;
        std::uint32_t id;
        const void* buffer;
        int size;
    };
    QWidget host;
    // The slot is a child of host and is deleted with it; the menu member is destroyed before host
    // because members are destroyed in reverse order.
    QWidget* slot = nullptr;
    TuiMenuEx menu;
    std::vector<Click> clicks;
};

TEST_F(MenuTest, ItemIDsFollowThePositionInTheTree) {
    // A top-level ID is position + 1, so indices 0..16 give 1..17.
    for (int k = 0; k < 17; ++k) EXPECT_EQ(menu.Items().Items(k)->ItemID(), static_cast<std::uint32_t>(k + 1));
    // A sub-item ID is the parent ID times 100 plus position + 1: parent 8, third item, gives 8 *
    // 100 + 3 = 803.
    EXPECT_EQ(menu.Items().Items(7)->SubItems().Items(2)->ItemID(), 803u);
    EXPECT_EQ(menu.Items().FindByID(902)->Caption, QStringLiteral("Close Window"));

    TuiMenuItemsEx& macro = menu.Items().Items(10)->SubItems();
    macro.Add(QStringLiteral("old"));
    // Clear empties the level so the following Adds number from 1101 again instead of continuing
    // after "old".
    macro.Clear();
    for (int i = 0; i < 4; ++i) macro.Add();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(macro.Items(i)->ItemID(), 1101u + i);
    // Add without a caption names the item "Item" followed by its position number.
    EXPECT_EQ(macro.Items(0)->Name, QStringLiteral("Item1"));

    TuiMenuItemsEx& third = macro.Items(1)->SubItems();
    third.Add();
    // The rule nests: the second item under ID 1102 is 1102 * 100 + 2 = 110202.
    EXPECT_EQ(third.Add().ItemID(), 11 * 10000u + 2 * 100 + 2);

    // A removed item's number is taken by the next item added.
    macro.Delete(1);
    EXPECT_EQ(macro.Add().ItemID(), 1102u);
}

TEST_F(MenuTest, RememberedIDHighlightsTheItemWhenItsSubMenuOpens) {
    EXPECT_FALSE(menu.IsMenuOpen());
    // 902 belongs to no top-level item, so the top level opens with nothing selected or
    // highlighted.
    menu.ShowMainMenu(902, slot, vgPlacementBottom);
    ASSERT_TRUE(menu.IsMenuOpen());
    TuiMenuBox* top = menu.Items().Box();
    EXPECT_EQ(top->ItemIndex(), -1);
    for (int i = 0; i < 17; ++i) EXPECT_EQ(top->HighlightOf(i), TuiHighlight::Normal);

    // Hovering an item with sub-items opens them; the remembered 902 then selects index 1 of that
    // level and draws it Down.
    moveTo(top, 8);  // "Advanced"
    TuiMenuItemsEx& advanced = menu.Items().Items(8)->SubItems();
    ASSERT_TRUE(advanced.GetIsMenuOpened());
    TuiMenuBox* sub = advanced.Box();
    EXPECT_EQ(sub->ItemIndex(), 1);
    EXPECT_TRUE(sub->BoxItems()[1].IsSelected);
    EXPECT_EQ(sub->HighlightOf(1), TuiHighlight::Down);
    EXPECT_EQ(sub->HighlightOf(0), TuiHighlight::Normal);
    // Opened on the right of the item.
    EXPECT_GE(advanced.Popup()->x(), menu.Items().Popup()->geometry().right());

    // Another item with sub-items closes it and opens its own.
    moveTo(top, 9);
    EXPECT_FALSE(advanced.GetIsMenuOpened());
    EXPECT_TRUE(menu.Items().Items(9)->SubItems().GetIsMenuOpened());
    EXPECT_EQ(menu.Items().Items(9)->SubItems().Box()->ItemIndex(), -1);
    moveTo(top, 0);
    EXPECT_FALSE(menu.Items().Items(9)->SubItems().GetIsMenuOpened());
    EXPECT_EQ(top->HighlightOf(0), TuiHighlight::Over);

    // An ID beyond 32 bits matches nothing: the level's own position stays in force.
    advanced.ItemIndex = -1;
    menu.ShowMainMenu((std::int64_t{1} << 32) | 902, slot, vgPlacementBottom);
    moveTo(menu.Items().Box(), 8);
    EXPECT_EQ(advanced.Box()->ItemIndex(), -1);
}

// Down the top level into "Basic", back out over the top level and across: every level follows
// the pointer, and a click on an item with sub-items opens them.
TEST_F(MenuTest, ThePointerLeavesASubMenuForTheOtherLevels) {
    // ID 0 opens the menu with no remembered item.
    menu.ShowMainMenu(0, slot, vgPlacementBottom);
    TuiMenuBox* top = menu.Items().Box();
    auto opened = [this](int index) { return menu.Items().Items(index)->SubItems().GetIsMenuOpened(); };
    // The pointer walks down the top level as a real pointer would, so reaching index 7 opens
    // "Basic".
    for (int i = 0; i <= 7; ++i) systemPointer(top, i);
    ASSERT_TRUE(opened(7));
    TuiMenuBox* basic = menu.Items().Items(7)->SubItems().Box();
    systemPointer(basic, 0);
    systemPointer(basic, 2);
    EXPECT_EQ(basic->HoveredIndex(), 2);
    systemPointer(top, 8);
    EXPECT_FALSE(opened(7));
    EXPECT_TRUE(opened(8));
    systemPointer(top, 9);
    ASSERT_TRUE(opened(9));
    systemPointer(menu.Items().Items(9)->SubItems().Box(), 3);
    systemPointer(top, 4);  // a plain item: no sub-menu stays open
    EXPECT_FALSE(opened(9));
    EXPECT_EQ(top->HoveredIndex(), 4);
    // A click on an item with sub-items only opens them and reports no click.
    systemClick(top, 8);
    EXPECT_TRUE(opened(8));
    EXPECT_TRUE(clicks.empty());
    menu.CloseAll();
}

// The menu opened for a slot marks that slot's function, never the choice made for another one.
TEST_F(MenuTest, AChoiceForOneSlotIsNotMarkedForTheNext) {
    // Activating index 5 records a click for ID 6 while the remembered ID stays 1.
    menu.ShowMainMenu(1, slot, vgPlacementBottom);
    menu.Items().Box()->ActivateItem(5);  // "Single Key"
    ASSERT_EQ(clicks.size(), 1u);
    menu.ShowMainMenu(902, slot, vgPlacementBottom);
    TuiMenuBox* top = menu.Items().Box();
    EXPECT_EQ(top->ItemIndex(), -1);
    for (int i = 0; i < 17; ++i) EXPECT_FALSE(top->BoxItems()[static_cast<std::size_t>(i)].IsSelected) << i;
    menu.CloseAll();
    // ID 6 is position 5 + 1, so that item is selected when the menu opens.
    menu.ShowMainMenu(6, slot, vgPlacementBottom);
    EXPECT_EQ(menu.Items().Box()->ItemIndex(), 5);
    EXPECT_TRUE(menu.Items().Box()->BoxItems()[5].IsSelected);
    menu.CloseAll();
}

TEST_F(MenuTest, ReleaseOverTheSameItemClicksAndClosesEverything) {
    std::vector<TuiMenuItemsEx*> closed;
    // Every level that closes is reported, so both the top level and "Basic" must appear in the
    // list.
    menu.OnMenuClose = [&](TuiMenuItemsEx* level) { closed.push_back(level); };
    menu.ShowMainMenu(0, slot, vgPlacementBottom);
    moveTo(menu.Items().Box(), 7);  // "Basic"
    TuiMenuItemsEx& basic = menu.Items().Items(7)->SubItems();
    TuiMenuBox* sub = basic.Box();
    const QPoint copy = sub->ItemRect(1).center();
    send(sub, QEvent::MouseMove, copy);
    send(sub, QEvent::MouseButtonPress, copy, Qt::LeftButton);
    send(sub, QEvent::MouseButtonRelease, copy, Qt::LeftButton);
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].id, 802u);
    // The click reports the default name "Item2", not the caption "Copy", because only top-level
    // items were given names.
    EXPECT_EQ(clicks[0].name, QStringLiteral("Item2"));
    // No FunctionManager is set, so the buffer is null.
    EXPECT_EQ(clicks[0].buffer, nullptr);
    EXPECT_FALSE(menu.IsMenuOpen());
    EXPECT_FALSE(basic.GetIsMenuOpened());
    // On close the top level drops its position to -1, while "Basic" keeps index 1 as its chosen
    // item.
    EXPECT_EQ(menu.Items().ItemIndex, -1);
    EXPECT_EQ(basic.ItemIndex, 1);
    EXPECT_NE(std::find(closed.begin(), closed.end(), &menu.Items()), closed.end());
    EXPECT_NE(std::find(closed.begin(), closed.end(), &basic), closed.end());
}

TEST_F(MenuTest, ReleaseOverAnotherItemClicksNothing) {
    menu.ShowMainMenu(0, slot, vgPlacementBottom);
    TuiMenuBox* top = menu.Items().Box();
    send(top, QEvent::MouseButtonPress, top->ItemRect(0).center(), Qt::LeftButton);
    // A press draws the item Down; the click is decided on release.
    EXPECT_EQ(top->HighlightOf(0), TuiHighlight::Down);
    // Release over a different plain item closes the menu without a click.
    send(top, QEvent::MouseButtonRelease, top->ItemRect(2).center(), Qt::LeftButton);
    EXPECT_TRUE(clicks.empty());
    EXPECT_FALSE(menu.IsMenuOpen());

    // Released over an item with a sub-menu: nothing happens and the menu stays.
    menu.ShowMainMenu(0, slot, vgPlacementBottom);
    send(top, QEvent::MouseButtonPress, top->ItemRect(8).center(), Qt::LeftButton);
    send(top, QEvent::MouseButtonRelease, top->ItemRect(8).center(), Qt::LeftButton);
    EXPECT_TRUE(clicks.empty());
    EXPECT_TRUE(menu.IsMenuOpen());
}

TEST_F(MenuTest, ItemEventAndFunctionBufferComeFirst) {
    // One function with a 3-byte buffer; FunctionItemIndex 0 makes its buffer pointer and size go
    // with every click.
    TuiFunctionManager functions;
    functions.Add().SetBuffer("abc", 3);
    menu.FunctionManager = &functions;
    menu.FunctionItemIndex = 0;
    int own = 0;
    menu.Items().Items(1)->OnClick = [&](TuiMenuItemEx* item, const void* buffer, int size) {
        ++own;
        EXPECT_EQ(item->ItemID(), 2u);
        EXPECT_EQ(buffer, functions.Item(0)->BufferPointer());
        EXPECT_EQ(size, 3);
    };
    menu.ShowMainMenu(0, slot, vgPlacementBottom);
    TuiMenuBox* top = menu.Items().Box();
    for (int i : {1, 2}) {
        // Each click closes the menu, so it is reopened before the second item.
        if (!menu.IsMenuOpen()) menu.ShowMainMenu(0, slot, vgPlacementBottom);
        send(top, QEvent::MouseButtonPress, top->ItemRect(i).center(), Qt::LeftButton);
        send(top, QEvent::MouseButtonRelease, top->ItemRect(i).center(), Qt::LeftButton);
    }
    // Item 1 has its own OnClick and receives the buffer there; item 2 has none and goes to
    // OnItemsClick with size 3.
    EXPECT_EQ(own, 1);
    ASSERT_EQ(clicks.size(), 1u);  // the item with its own event does not reach OnItemsClick
    EXPECT_EQ(clicks[0].id, 3u);
    EXPECT_EQ(clicks[0].size, 3);
}

TEST_F(MenuTest, KeysMoveTheSelectionAndNeverClick) {
    menu.ShowMainMenu(0, slot, vgPlacementBottom);
    TuiMenuBox* top = menu.Items().Box();
    // The top level opens with no position, so Up moves to the first item.
    key(top, Qt::Key_Up);
    EXPECT_EQ(top->ItemIndex(), 0);  // not before the first
    key(top, Qt::Key_M, QStringLiteral("m"));
    EXPECT_EQ(top->ItemIndex(), 2);  // "Middle Button", the first starting with M
    key(top, Qt::Key_Down);
    // On items without sub-items Right moves like Down and Left like Up: 2 -> 3 -> 4, then back to
    // 3.
    key(top, Qt::Key_Right);
    EXPECT_EQ(top->ItemIndex(), 4);
    key(top, Qt::Key_Left);
    EXPECT_EQ(top->ItemIndex(), 3);
    key(top, Qt::Key_End);
    EXPECT_EQ(top->ItemIndex(), 16);
    key(top, Qt::Key_Down);
    EXPECT_EQ(top->ItemIndex(), 16);  // not past the last
    key(top, Qt::Key_Home);
    EXPECT_EQ(top->ItemIndex(), 0);
    // The search compares letters without regard to case and picks the first match, so "DPI
    // Switch" wins over "Disable".
    key(top, Qt::Key_D, QStringLiteral("D"));
    EXPECT_EQ(top->ItemIndex(), 12);  // "DPI Switch"
    // Return only records the position on the level; it neither clicks nor closes.
    key(top, Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_TRUE(clicks.empty());
    EXPECT_TRUE(menu.IsMenuOpen());
    EXPECT_EQ(menu.Items().ItemIndex, 12);
    // Keys typed into the program's window while the menu is open go to the menu.
    QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
    QApplication::sendEvent(&host, &end);
    EXPECT_EQ(top->ItemIndex(), 16);
    key(top, Qt::Key_Escape);
    EXPECT_FALSE(menu.IsMenuOpen());
    QKeyEvent home(QEvent::KeyPress, Qt::Key_Home, Qt::NoModifier);
    QApplication::sendEvent(&host, &home);
    EXPECT_EQ(top->ItemIndex(), 16);  // closed: the window has its keys back
}

TEST_F(MenuTest, APressOutsideClosesTheMenu) {
    menu.ShowMainMenu(0, slot, vgPlacementBottom);
    ASSERT_TRUE(menu.IsMenuOpen());
    // The press lands in host well away from the popup, which closes the whole menu.
    send(&host, QEvent::MouseButtonPress, QPoint(300, 250), Qt::LeftButton);
    EXPECT_FALSE(menu.IsMenuOpen());
}

TEST_F(MenuTest, LookFollowsTheParameters) {
    menu.ShowMainMenu(0, slot, vgPlacementBottom);
    TuiMenuBox* top = menu.Items().Box();
    // With custom parameters each item is 25 pixels high and the popup is exactly 17 * 25 = 425
    // pixels, with no padding.
    EXPECT_EQ(top->ItemRect(0).height(), 25);
    EXPECT_EQ(menu.Items().Popup()->height(), 17 * 25);
    EXPECT_GT(menu.Items().Popup()->width(), 100);
    menu.CloseAll();
    menu.UseCustomMenuParams = false;  // the plain look: 40 pixels per item
    menu.ShowMainMenu(0, slot, vgPlacementBottom);
    // Reopened with UseCustomMenuParams off, the same box now lays out 40-pixel items.
    EXPECT_EQ(top->ItemRect(0).height(), 40);
}

TEST_F(MenuTest, WithoutRoomOnTheRightASubMenuOpensOnTheLeft) {
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    menu.ShowMainMenu(0, slot, vgPlacementBottom);
    // The top level's width is measured first, so the slot can be placed with 5 pixels to spare
    // between the slot and the right screen edge beyond that width.
    const int topWidth = menu.Items().Popup()->width();
    menu.CloseAll();
    // The top level still fits beside the slot; its sub-menu no longer fits on its right.
    const int slotX = screen->geometry().right() + 1 - 128 - topWidth - 5;
    // The slot sits 10 pixels inside host, hence the offset; processEvents applies the move before
    // the menu reads positions.
    host.move(slotX - 10, 20);
    QApplication::processEvents();
    menu.ShowMainMenu(0, slot, vgPlacementBottom);
    ASSERT_EQ(menu.Items().Popup()->x(), slot->mapToGlobal(QPoint(0, 0)).x());
    moveTo(menu.Items().Box(), 8);
    TuiMenuItemsEx& advanced = menu.Items().Items(8)->SubItems();
    ASSERT_TRUE(advanced.GetIsMenuOpened());
    // On the left, the sub-menu's right edge touches the top level's left edge.
    EXPECT_EQ(advanced.Popup()->geometry().right() + 1, menu.Items().Popup()->x());

    // Widening a level never makes it narrower.
    const int width = advanced.Popup()->width();
    // ItemSetMaxSize only ever grows the popup width.
    advanced.ItemSetMaxSize(width + 40);
    EXPECT_EQ(advanced.Popup()->width(), width + 40);
    advanced.ItemSetMaxSize(10);
    EXPECT_EQ(advanced.Popup()->width(), width + 40);
}

// The remembered ID is shared by the process: ShowMainMenu with an ID sets it, the overload
// without one keeps it, and constructing another TuiMenuEx resets it to 0.
TEST(MenuProcessWide, ANewMenuForgetsTheSelectedID) {
    TuiMenuEx first;
    QWidget host;
    host.show();
    first.Items().Add(QStringLiteral("x"));
    first.ShowMainMenu(5, &host, vgPlacementBottom);
    EXPECT_EQ(TuiMenuEx::RememberedSelectedID(), 5);
    first.ShowMainMenu(&host, vgPlacementBottom);  // keeps it
    EXPECT_EQ(TuiMenuEx::RememberedSelectedID(), 5);
    TuiMenuEx second;
    EXPECT_EQ(TuiMenuEx::RememberedSelectedID(), 0);
}

}  // namespace
}  // namespace orn::ui
