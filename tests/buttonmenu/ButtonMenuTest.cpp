// The button function menu on nine slots over a real profile manager: opening at a slot with its
// function highlighted, choosing with the mouse, the keys and the accessibility action, the
// dialogs and warnings it opens, and what an apply then writes to the emulated mouse.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QLabel>
#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include <fstream>

#include "../device/TestSupport.h"
#include "common/device/DeviceProtocol.h"
#include "common/storage/DMUnit.h"
#include "common/ui/WarningDialog.h"
#include "common/apply/ApplySequence.h"
#include "config/ButtonFunctionMenu.h"
#include "macros/ui/TFrmSingleKey.h"

namespace orn::ui {
namespace {

using Bytes = std::vector<Byte>;

// The global position is mapped from w; only a press carries the button in the buttons state,
// while moves and releases report none held.
void send(QWidget* w, QEvent::Type type, const QPoint& pos, Qt::MouseButton button = Qt::NoButton) {
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::NoButton;
    QMouseEvent e(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Moving onto an item's centre is how these tests open a top-level item's sub-menu.
void hover(TuiMenuBox* box, int index) { send(box, QEvent::MouseMove, box->ItemRect(index).center()); }

// The hover comes first, so the item is current before the press and release land on its centre.
void clickItem(TuiMenuBox* box, int index) {
    hover(box, index);
    send(box, QEvent::MouseButtonPress, box->ItemRect(index).center(), Qt::LeftButton);
    send(box, QEvent::MouseButtonRelease, box->ItemRect(index).center(), Qt::LeftButton);
}

// A press with no modifiers and no matching release.
void key(TuiMenuBox* box, int k) {
    QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier);
    QApplication::sendEvent(box, &e);
}

// Acts on the modal dialog of type T once it runs (the menu lets events run before it clicks).
template <class T>
void whenModal(std::function<void(T*)> act) {
    // The timer has no parent and polls every 5 ms.
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (auto* d = qobject_cast<T*>(QApplication::activeModalWidget())) {
            // Stopping and scheduling deletion before act runs means act runs once, even if it
            // spins the event loop or closes the dialog.
            timer->stop();
            timer->deleteLater();
            act(d);
        }
    });
    timer->start();
}

class ButtonMenu : public test::EmuFixture {
protected:
    void SetUp() override {
        EmuFixture::SetUp();
        ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        std::ofstream(configIni) << "[options]\n";
        TDMOptions o;
        o.configFile = configIni;
        o.registryFile = dir / "registry.sqlite3";
        o.documentsFolder = dir / "docs";
        o.systemLanguageId = "0409";
        // A fixed clock, so every time the manager takes is the same.
        o.now = [] { return 45000.0; };
        dm = std::make_unique<TDM>(o);

        window = std::make_unique<QWidget>();
        window->setGeometry(40, 40, 801, 638);
        std::array<QAbstractButton*, kAssignableSlots> buttons{};
        // Slot buttons sit 24 px apart from y = 150, so slot 3 is at y = 222.
        for (int i = 0; i < kAssignableSlots; ++i) {
            slotButtons[i] = new QPushButton(window.get());
            slotButtons[i]->setGeometry(60, 150 + 24 * i, 128, 20);
            buttons[static_cast<std::size_t>(i)] = slotButtons[i];
        }
        window->show();
        // The menu is built on the shown window, and the slot buttons are attached after the
        // change counter is hooked up.
        menu = std::make_unique<TButtonFunctionMenu>(*dm, window.get());
        menu->OnSettingsChanged = [this] { ++changed; };
        menu->AttachSlots(buttons);
    }
    void TearDown() override {
        menu.reset();
        window.reset();
        // TuiThread work gets up to five seconds to end before the manager it may use is released.
        TuiThread::WaitForAll(std::chrono::seconds(5));
        dm.reset();
        EmuFixture::TearDown();
    }
    // This is the current profile's record itself; writing to it changes what the menu sees
    // without saving anything.
    TBUTTONFUNCINFO& entry(int slot) { return dm->FCurrentProfileInfo.ConfigInfo.ButtonFuncInfo[slot]; }
    TuiMenuBox* top() { return menu->uiMenuEx1.Items().Box(); }
    // This is null until the top-level item's sub-menu has been built.
    TuiMenuBox* sub(int topIndex) { return menu->uiMenuEx1.Items().Items(topIndex)->SubItems().Box(); }

    std::unique_ptr<TDM> dm;
    std::unique_ptr<QWidget> window;
    QPushButton* slotButtons[kAssignableSlots] = {};
    std::unique_ptr<TButtonFunctionMenu> menu;
    int changed = 0;
};

TEST_F(ButtonMenu, SlotsAreNamedAndCaptionedFromTheProfile) {
    // Factory profile 1: Click, Right Click, Middle Button, then six media keys.
    const char* captions[] = {"Click", "Right Click", "Middle Button", "Next Track", "Previous Track",
                              "Play/Pause", "Mute", "Volume Up", "Volume Down"};
    for (int i = 0; i < kAssignableSlots; ++i) {
        EXPECT_EQ(slotButtons[i]->text(), QString::fromLatin1(captions[i]));
        EXPECT_EQ(slotButtons[i]->accessibleName(), QStringLiteral("Button %1").arg(i + 1));
        EXPECT_EQ(slotButtons[i]->accessibleDescription(), QString::fromLatin1(captions[i]));
    }
}

// Run is put straight into the current profile, then the slot click opens the menu with 904
// remembered and the matching sub-menu entry highlighted.
TEST_F(ButtonMenu, SlotClickOpensTheMenuWithRunHighlightedInsideAdvanced) {
    entry(5).MenuItemId = 904;  // Run
    entry(5).FunctionIndex = 18;
    slotButtons[5]->click();
    ASSERT_TRUE(menu->uiMenuEx1.IsMenuOpen());
    EXPECT_EQ(menu->FSelectedButtonIndex, 5);
    EXPECT_EQ(TuiMenuEx::RememberedSelectedID(), 904);
    EXPECT_EQ(top()->ItemIndex(), -1);  // nothing at the top level
    hover(top(), 8);                    // "Advanced"
    ASSERT_NE(sub(8), nullptr);
    ASSERT_TRUE(sub(8)->isVisible());
    EXPECT_EQ(sub(8)->ItemIndex(), 3);
    EXPECT_EQ(sub(8)->HighlightOf(3), TuiHighlight::Down);
    // What an accessibility tool sees of the open sub-menu.
    QAccessibleInterface* box = QAccessible::queryAccessibleInterface(sub(8));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->role(), QAccessible::PopupMenu);
    ASSERT_EQ(box->childCount(), 6);
    EXPECT_EQ(box->child(3)->text(QAccessible::Name), QStringLiteral("Run"));
    EXPECT_TRUE(box->child(3)->state().selected);
    EXPECT_FALSE(box->child(2)->state().selected);
    menu->uiMenuEx1.CloseAll();
}

TEST_F(ButtonMenu, CopyOnTheFourthSlotThenApplyWritesTheButtonBlock) {
    slotButtons[3]->click();
    hover(top(), 7);  // "Basic"
    // Item 1 of Basic is Copy, whose menu item id is 802.
    clickItem(sub(7), 1);  // "Copy"
    EXPECT_FALSE(menu->uiMenuEx1.IsMenuOpen());
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(slotButtons[3]->text(), QStringLiteral("Copy"));
    EXPECT_EQ(entry(3).MenuItemId, 802);
    const int p = dm->FProfileIndex;
    EXPECT_TRUE(dm->IsProfileChanged(p));

    startMouse();
    makeHid();
    ApplyHooks hooks;
    hooks.sleep = [](std::chrono::milliseconds) {};
    hooks.macroList = [] { return std::vector<TMACROKEYINFO>{}; };
    hooks.now = [] { return 45000.5; };
    // The apply works on the profile that the menu changed.
    ASSERT_EQ(ApplyToDevice({*dm, *hid, {12, 3, 1}, nullptr}, hooks).outcome, ApplyOutcome::Applied);
    // The button block sits at 0x0090 plus 256 per profile, so profile index 1 starts at 0x0190;
    // 65 bytes are taken.
    const Bytes block = servers[0]->withMouse([&](EmuMouse& m) {
        const auto at = m.memory().begin() + 0x0090 + 256 * p;
        return Bytes(at, at + 65);
    });
    // A leading 10, then ten four-byte entries make 41 bytes.
    Bytes want = {10,
                  0x01, 0x00, 0x00, 0x00,   // Click
                  0x02, 0x00, 0x00, 0x00,   // Right Click
                  0x03, 0x00, 0x00, 0x00,   // Middle Button
                  0x0F, 0x01, 0x06, 0x00,   // Copy: combo, left Ctrl, usage of C
                  0x0E, 0x00, 0xCD, 0x00,   // device slot 4 holds button 6: Play/Pause
                  0x0E, 0x00, 0xB6, 0x00,   // slot 5 holds button 5: Previous Track
                  0x0E, 0x00, 0xE2, 0x00,   // Mute
                  0x0E, 0x00, 0xEA, 0x00,   // slot 7 holds button 9: Volume Down
                  0x0E, 0x00, 0xE9, 0x00,   // slot 8 holds button 8: Volume Up
                  0x0D, 0x00, 0x00, 0x00};  // the profile button
    // The remaining 24 bytes up to 65 are expected to be zero.
    want.resize(65, 0);
    EXPECT_EQ(block, want);
}

TEST_F(ButtonMenu, CancelledDialogChangesNothingAndMarksNothing) {
    const TBUTTONFUNCINFO before = entry(6);
    bool dialogSeen = false;
    // The handler is set up before the click, since the dialog is modal and the choice only ends
    // when it closes.
    whenModal<TFrmSingleKey>([&](TFrmSingleKey* d) {
        dialogSeen = true;
        d->BTNCANCEL->click();
    });
    slotButtons[6]->click();
    clickItem(top(), 5);  // "Single Key": the dialog opens and the choice ends when it closes
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Events are pumped in 20 ms slices until the dialog has been seen and no modal remains, for
    // ten seconds at most.
    while (!(dialogSeen && !QApplication::activeModalWidget()) && std::chrono::steady_clock::now() < end)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    QApplication::processEvents();
    EXPECT_TRUE(dialogSeen);
    // Cancelling leaves the record the same byte for byte.
    EXPECT_EQ(std::memcmp(&before, &entry(6), sizeof before), 0);
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(slotButtons[6]->text(), QStringLiteral("Mute"));
}

TEST_F(ButtonMenu, TheLastClickIsKeptWithAWarning) {
    QString warned;
    whenModal<TFrmDialog>([&](TFrmDialog* d) {
        warned = d->LabelText->text();
        d->BTNOK->click();
    });
    slotButtons[0]->click();
    // Moving the profile's only Click away opens the warning; OK keeps Click on the slot.
    clickItem(top(), 1);  // "Right Click" for the only Click
    EXPECT_EQ(warned, QStringLiteral("At least one \"Click\" function to be retained."));
    EXPECT_EQ(entry(0).MenuItemId, 1);
    EXPECT_EQ(slotButtons[0]->text(), QStringLiteral("Click"));
    EXPECT_EQ(changed, 0);  // refused: nothing changed
}

TEST_F(ButtonMenu, ChosenWithTheKeys) {
    slotButtons[4]->click();
    key(top(), Qt::Key_Home);
    // Home, then seven Downs, reach index 7.
    for (int i = 0; i < 7; ++i) key(top(), Qt::Key_Down);  // "Basic"
    EXPECT_EQ(top()->ItemIndex(), 7);
    key(top(), Qt::Key_Right);
    ASSERT_TRUE(sub(7)->isVisible());
    EXPECT_EQ(sub(7)->ItemIndex(), 0);
    // Keys typed into the window go to the sub-menu now.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &down);
    EXPECT_EQ(sub(7)->ItemIndex(), 1);
    // Escape in a sub-menu closes only that sub-menu.
    key(sub(7), Qt::Key_Escape);  // back to the top level, menu still open
    EXPECT_FALSE(sub(7)->isVisible());
    EXPECT_TRUE(menu->uiMenuEx1.IsMenuOpen());
    key(top(), Qt::Key_Right);
    // Reopening returns to the item that was current, not to the first.
    EXPECT_EQ(sub(7)->ItemIndex(), 1);  // the sub-menu kept its position
    key(sub(7), Qt::Key_Down);          // "Paste"
    key(sub(7), Qt::Key_Return);
    EXPECT_FALSE(menu->uiMenuEx1.IsMenuOpen());
    EXPECT_EQ(entry(4).MenuItemId, 803);
    EXPECT_EQ(slotButtons[4]->text(), QStringLiteral("Paste"));

    slotButtons[4]->click();
    // Escape at the top level closes the menu without a choice, so the change count stays at the
    // one from Paste.
    key(top(), Qt::Key_Escape);
    EXPECT_FALSE(menu->uiMenuEx1.IsMenuOpen());
    EXPECT_EQ(changed, 1);
}

TEST_F(ButtonMenu, ChosenThroughTheAccessibilityAction) {
    slotButtons[8]->click();
    QAccessibleInterface* topLevel = QAccessible::queryAccessibleInterface(top());
    ASSERT_NE(topLevel, nullptr);
    // Index 9 of the top level is Media, which has a sub-menu.
    QAccessibleInterface* media = topLevel->child(9);
    ASSERT_NE(media, nullptr);
    EXPECT_EQ(media->text(QAccessible::Name), QStringLiteral("Media"));
    EXPECT_TRUE(media->state().hasPopup);
    // An action returns before it acts (a choice may open a dialog); it acts once events run.
    media->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // The press has only been queued; the sub-menu appears once events run.
    EXPECT_FALSE(sub(9) && sub(9)->isVisible());
    QCoreApplication::processEvents();
    ASSERT_TRUE(sub(9) && sub(9)->isVisible());
    QAccessibleInterface* mic = QAccessible::queryAccessibleInterface(sub(9))->child(7);
    EXPECT_EQ(mic->text(QAccessible::Name), QStringLiteral("Mute(Microphone)"));
    mic->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(menu->uiMenuEx1.IsMenuOpen());
    QCoreApplication::processEvents();
    EXPECT_FALSE(menu->uiMenuEx1.IsMenuOpen());
    // Mute(Microphone) is stored as function code 19 with mask bytes 0x00, 0x01, 0x00.
    EXPECT_EQ(entry(8).DeviceFunctionCode, 19);
    EXPECT_EQ((std::vector<int>{entry(8).ButtonMask[0], entry(8).ButtonMask[1], entry(8).ButtonMask[2]}),
              (std::vector<int>{0x00, 0x01, 0x00}));
    EXPECT_EQ(slotButtons[8]->text(), QStringLiteral("Mute(Microphone)"));
}

}  // namespace
}  // namespace orn::ui
