// The key capture dialogs and the new macro dialog, driven by the scriptable hook library (the
// X11 path) and by key events sent to the dialog itself (the path of desktops where the library
// sees nothing while the dialog has focus).
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>

#include <functional>

#include "common/ui/ControlAccessible.h"
#include "common/input/HookLibrary.h"
#include "macros/ui/TFrmCombo.h"
#include "macros/ui/TFrmCreat.h"
#include "macros/ui/TFrmFire.h"
#include "macros/ui/TFrmSingleKey.h"

namespace orn::ui {
namespace {

struct Script {
    void* handle = ::dlopen(KEYTAP_SCRIPT_PATH, RTLD_NOW | RTLD_LOCAL);
    int (*Key)(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) =
        handle ? reinterpret_cast<decltype(Key)>(::dlsym(handle, "KeytapScriptKey")) : nullptr;
    int (*Delivered)() = handle ? reinterpret_cast<decltype(Delivered)>(::dlsym(handle, "KeytapScriptDelivered")) : nullptr;
};

Script& script() {
    static Script s;
    return s;
}

bool pumpUntil(const std::function<bool()>& done) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > 5000) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

void pumpFor(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// One key through the scripted library, delivered before it returns.
void hookKey(std::uint32_t vk, bool down, std::uint32_t time, bool extended = false) {
    const int before = script().Delivered();
    ASSERT_EQ(script().Key(vk, 0, (extended ? LLKHF_EXTENDED : 0u) | (down ? 0u : LLKHF_UP), time), 1)
        << "no keyboard hook installed";
    ASSERT_TRUE(pumpUntil([&] { return script().Delivered() > before; }));
}

// A key event of the dialog's own window. xKeycode 0: only Qt's key code (offscreen, or a
// platform without keycodes).
void windowKey(QWidget* dialog, QEvent::Type type, int qtKey, Qt::KeyboardModifiers mods, quint32 xKeycode = 0,
               const QString& text = {}, quint64 time = 0) {
    QKeyEvent e(type, qtKey, mods, xKeycode, 0, 0, text);
    e.setTimestamp(time);
    QApplication::sendEvent(dialog->focusWidget() ? dialog->focusWidget() : dialog, &e);
}

void press(QWidget* d, int qtKey, Qt::KeyboardModifiers mods = {}, quint32 xKeycode = 0, quint64 time = 0) {
    windowKey(d, QEvent::KeyPress, qtKey, mods, xKeycode, {}, time);
    windowKey(d, QEvent::KeyRelease, qtKey, mods, xKeycode, {}, time + 5);
}

template <class Dialog>
void whenShown(std::function<void(Dialog*)> act) {
    QTimer::singleShot(0, [act] {
        auto* d = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        // Keys reach a window once it is active, as the user's do.
        ASSERT_TRUE(pumpUntil([d] { return d->isActiveWindow(); }));
        act(d);
    });
}

class KeyDialogTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(script().handle, nullptr) << ::dlerror();
        HookLibrary::SetLibraryFile(KEYTAP_SCRIPT_PATH);
        host.setGeometry(100, 80, 801, 638);
        host.show();
    }
    void TearDown() override { HookLibrary::SetLibraryFile({}); }
    QWidget host;
};

TEST_F(KeyDialogTest, SingleKeyLastKeyPressedInTheBoxWinsThroughTheHook) {
    QString shownFirst, shownLast;
    QSize size;
    whenShown<TFrmSingleKey>([&](TFrmSingleKey* d) {
        size = d->size();
        shownFirst = d->TextSingle->text();
        hookKey('A', true, 100);
        hookKey('A', false, 150);
        d->TextSingle->setFocus(Qt::BacktabFocusReason);  // back for another key
        hookKey('B', true, 200);
        hookKey('B', false, 250);
        shownLast = d->TextSingle->text();
        d->BTNOK->click();
    });
    TSINGLEKEYINFO key{0, 0};
    EXPECT_EQ(ShowSingleKeyDialog(key, &host), 1);
    EXPECT_EQ(size, QSize(478, 292));
    EXPECT_EQ(shownFirst, QStringLiteral("None"));  // the name of key code 0
    EXPECT_EQ(shownLast, QStringLiteral("B"));
    EXPECT_EQ(key.nKeyValue1, 'B');
    EXPECT_EQ(key.nKey1Extended, 0);
    EXPECT_EQ(script().Key('C', 0, 0, 300), 0);  // the capture ended with the dialog
}

TEST_F(KeyDialogTest, SingleKeyFromTheWindowsOwnKeys) {
    QString afterEscape;
    bool openAfterEscape = false;
    whenShown<TFrmSingleKey>([&](TFrmSingleKey* d) {
        press(d, Qt::Key_A, {}, 38);  // X keycode of A
        press(d, Qt::Key_Escape);     // a key to capture, not a way to close
        afterEscape = d->TextSingle->text();
        openAfterEscape = d->isVisible();
        press(d, Qt::Key_Right);      // reached with the extended flag
        d->BTNOK->click();
    });
    TSINGLEKEYINFO key{0x41, 0};
    EXPECT_EQ(ShowSingleKeyDialog(key, &host), 1);
    EXPECT_EQ(afterEscape, QStringLiteral("ESC"));
    EXPECT_TRUE(openAfterEscape);
    EXPECT_EQ(key.nKeyValue1, 0x27);
    EXPECT_EQ(key.nKey1Extended, 1);
}

// Keyboard only, through the hook as on X11, where the hook's report of a key may come after the
// window's: the Return that chose the menu item and the Shift+Tab back into the box are not keys
// to take; a key pressed in the box is, and is spoken; its release moves on to OK.
TEST_F(KeyDialogTest, SingleKeyTakesOnlyKeysPressedInTheBox) {
    QString afterArrival, firstKey, spoken, secondKey;
    bool stayedWhileWaiting = false, onOkAfterRelease = false, backInBox = false, onOkAgain = false;
    whenShown<TFrmSingleKey>([&](TFrmSingleKey* d) {
        hookKey(0x0D, false, 100);  // Return, released after the dialog opened
        afterArrival = d->TextSingle->text();
        pumpFor(400);  // the user takes a moment
        stayedWhileWaiting = d->TextSingle->hasFocus();
        hookKey(0x74, true, 6000);  // F5
        firstKey = d->TextSingle->text();
        spoken = ShownAnnouncement(d);
        hookKey(0x74, false, 6100);
        onOkAfterRelease = pumpUntil([&] { return d->BTNOK->hasFocus(); });
        // Shift+Tab back: the window moves the focus before the hook reports the keys.
        windowKey(d, QEvent::KeyPress, Qt::Key_Shift, {}, 50, {}, 7000);
        windowKey(d, QEvent::KeyPress, Qt::Key_Backtab, Qt::ShiftModifier, 23, {}, 7100);
        backInBox = d->TextSingle->hasFocus();
        hookKey(0xA0, true, 7000);
        hookKey(0x09, true, 7100);
        hookKey(0x09, false, 7200);
        hookKey(0xA0, false, 7300);
        hookKey(0x1B, true, 8000);  // Escape: the second key
        secondKey = d->TextSingle->text();
        hookKey(0x1B, false, 8100);
        onOkAgain = pumpUntil([&] { return d->BTNOK->hasFocus(); });
        d->BTNOK->click();
    });
    TSINGLEKEYINFO key{0x41, 0};
    EXPECT_EQ(ShowSingleKeyDialog(key, &host), 1);
    EXPECT_EQ(afterArrival, QStringLiteral("A"));
    EXPECT_TRUE(stayedWhileWaiting);
    EXPECT_EQ(firstKey, QStringLiteral("F5"));
    EXPECT_EQ(spoken, QStringLiteral("Key taken: F5"));
    EXPECT_TRUE(onOkAfterRelease);
    EXPECT_TRUE(backInBox);
    EXPECT_EQ(secondKey, QStringLiteral("ESC"));
    EXPECT_TRUE(onOkAgain);
    EXPECT_EQ(key.nKeyValue1, 0x1B);
}

// The same through the window's own keys (a Wayland session): only presses in the box count.
TEST_F(KeyDialogTest, SingleKeyFromTheWindowTakesPressesOnly) {
    QString afterArrival, taken;
    bool onOk = false;
    whenShown<TFrmSingleKey>([&](TFrmSingleKey* d) {
        windowKey(d, QEvent::KeyRelease, Qt::Key_Return, {}, 36);
        afterArrival = d->TextSingle->text();
        press(d, Qt::Key_F5, {}, 71);
        taken = d->TextSingle->text();
        onOk = pumpUntil([&] { return d->BTNOK->hasFocus(); });
        d->BTNOK->click();
    });
    TSINGLEKEYINFO key{0x41, 0};
    EXPECT_EQ(ShowSingleKeyDialog(key, &host), 1);
    EXPECT_EQ(afterArrival, QStringLiteral("A"));
    EXPECT_EQ(taken, QStringLiteral("F5"));
    EXPECT_TRUE(onOk);
    EXPECT_EQ(key.nKeyValue1, 0x74);
}

// In the Fire dialog the key's release moves on to Fire(times), and Tab goes on to Delay(ms), OK.
TEST_F(KeyDialogTest, FireKeyThenTabThroughTheNumberBoxes) {
    std::vector<QString> stops;
    whenShown<TFrmFire>([&](TFrmFire* d) {
        hookKey('D', true, 500);
        hookKey('D', false, 600);
        pumpUntil([&] { return !d->TextSingle->hasFocus(); });
        for (int i = 0; i < 3; ++i) {
            stops.push_back(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString());
            windowKey(d, QEvent::KeyPress, Qt::Key_Tab, {});
        }
        d->BTNOK->click();
    });
    TADVANCEDFIREKEYINFO fire{5, 7, 4, {0x41, 0}};
    EXPECT_EQ(ShowFireKeyDialog(fire, &host), 1);
    EXPECT_EQ(stops, (std::vector<QString>{QStringLiteral("NumBoxFire"), QStringLiteral("NumboxDelay"),
                                           QStringLiteral("BTNOK")}));
    EXPECT_EQ(fire.KeyValue.nKeyValue1, 'D');
}

TEST_F(KeyDialogTest, SingleKeyCancelGivesTwo) {
    whenShown<TFrmSingleKey>([&](TFrmSingleKey* d) {
        press(d, Qt::Key_Q);
        d->BTNCANCEL->click();
    });
    TSINGLEKEYINFO key{0x41, 0};
    EXPECT_EQ(ShowSingleKeyDialog(key, &host), 2);
}

TEST_F(KeyDialogTest, ComboShowsTheStoredCombinationAndTakesANewOne) {
    QString shown, viaHook;
    whenShown<TFrmCombo>([&](TFrmCombo* d) {
        shown = d->TextCombo->text();
        hookKey(0xA2, true, 1000);  // left Ctrl
        hookKey('C', true, 1300);
        viaHook = d->TextCombo->text();
        hookKey('C', false, 1350);
        hookKey(0xA2, false, 1400);
        d->BTNOK->click();
    });
    TCOMBOKEYINFO combo{'A', 0, 0, 0, 2};
    EXPECT_EQ(ShowComboKeyDialog(combo, &host), 1);
    EXPECT_EQ(shown, QStringLiteral("Ctrl+A"));
    EXPECT_EQ(viaHook, QStringLiteral("Ctrl+C"));
    EXPECT_EQ((std::vector<int>{combo.nKeyValue1, combo.nKey1Extended, combo.nKeyValue2, combo.nKey2Extended,
                                combo.nModifier}),
              (std::vector<int>{'C', 0, 0, 0, 2}));
}

TEST_F(KeyDialogTest, ComboFromTheWindowsOwnKeys) {
    QString ctrlV, pair;
    whenShown<TFrmCombo>([&](TFrmCombo* d) {
        // Ctrl held since before the dialog had focus: only the modifier state tells.
        press(d, Qt::Key_V, Qt::ControlModifier, 0, 1000);
        ctrlV = d->TextCombo->text();
        windowKey(d, QEvent::KeyPress, Qt::Key_Shift, {}, 50, {}, 2000);  // X keycode of left Shift
        windowKey(d, QEvent::KeyPress, Qt::Key_A, Qt::ShiftModifier, 0, {}, 2300);
        windowKey(d, QEvent::KeyPress, Qt::Key_B, Qt::ShiftModifier, 0, {}, 2350);  // within 100 ms
        pair = d->TextCombo->text();
        d->BTNOK->click();
    });
    TCOMBOKEYINFO combo{};
    EXPECT_EQ(ShowComboKeyDialog(combo, &host), 1);
    EXPECT_EQ(ctrlV, QStringLiteral("Ctrl+V"));
    EXPECT_EQ(pair, QStringLiteral("Shift+A+B"));
    EXPECT_EQ((std::vector<int>{combo.nKeyValue1, combo.nKeyValue2, combo.nModifier}),
              (std::vector<int>{'A', 'B', 4}));
}

TEST_F(KeyDialogTest, FireFreshRecordThenRightButton) {
    bool keyboardChecked = false;
    int shots = 0, delay = 0;
    whenShown<TFrmFire>([&](TFrmFire* d) {
        keyboardChecked = d->RadioKey->isChecked();
        shots = d->NumBoxFire->value();
        delay = d->NumboxDelay->value();
        d->RadioR->click();
        d->BTNOK->click();
    });
    TADVANCEDFIREKEYINFO fire{0, 0, 0, {0x41, 0}};
    EXPECT_EQ(ShowFireKeyDialog(fire, &host), 1);
    EXPECT_TRUE(keyboardChecked);
    EXPECT_EQ(shots, 2);
    EXPECT_EQ(delay, 60);
    EXPECT_EQ((std::vector<int>{fire.nLoopCount, fire.DelyValue, fire.KeyCode, fire.KeyValue.nKeyValue1}),
              (std::vector<int>{2, 60, 0x82, 0x41}));
}

TEST_F(KeyDialogTest, FireKeyboardKeyCapturedAndNumberBoxesKeepTheirTyping) {
    bool leftChecked = false, boxEnabledOnLeft = true;
    Word codeOnKeyboard = 0;
    QString name;
    whenShown<TFrmFire>([&](TFrmFire* d) {
        leftChecked = d->RadioL->isChecked();
        boxEnabledOnLeft = d->TextSingle->isEnabled();
        d->RadioKey->click();
        codeOnKeyboard = d->FAdvFireKeyInfo.KeyCode;
        hookKey('D', true, 500);
        name = d->TextSingle->text();
        d->NumBoxFire->setFocus();
        d->NumBoxFire->selectAll();
        windowKey(d, QEvent::KeyPress, Qt::Key_9, {}, 0, QStringLiteral("9"));
        d->BTNOK->click();
    });
    TADVANCEDFIREKEYINFO fire{5, 7, 0x81, {0x41, 0}};
    EXPECT_EQ(ShowFireKeyDialog(fire, &host), 1);
    EXPECT_TRUE(leftChecked);
    EXPECT_FALSE(boxEnabledOnLeft);
    EXPECT_EQ(codeOnKeyboard, 4);  // HID usage of the stored A
    EXPECT_EQ(name, QStringLiteral("D"));
    EXPECT_EQ((std::vector<int>{fire.nLoopCount, fire.DelyValue, fire.KeyCode, fire.KeyValue.nKeyValue1}),
              (std::vector<int>{9, 7, 7, 'D'}));  // D is HID usage 7
}

TEST_F(KeyDialogTest, NewMacroNameHasFocusEnterIsOkAndNamesAreCut) {
    bool focused = false;
    whenShown<TFrmCreat>([&](TFrmCreat* d) {
        focused = d->focusWidget() == d->TextboxMacroName;
        for (int i = 0; i < 60; ++i) {
            const QChar c = QChar('a' + i % 26);
            windowKey(d, QEvent::KeyPress, Qt::Key_A + i % 26, {}, 0, c);
        }
        windowKey(d, QEvent::KeyPress, Qt::Key_Return, {}, 0, QStringLiteral("\r"));
    });
    QString name;
    EXPECT_EQ(ShowCreateMacroDialog(QStringLiteral("/tmp"), name, &host), 1);
    EXPECT_TRUE(focused);
    EXPECT_EQ(name.size(), 50);
    EXPECT_TRUE(name.startsWith(QStringLiteral("abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwx")));

    whenShown<TFrmCreat>([&](TFrmCreat* d) {
        d->TextboxMacroName->setText(QStringLiteral("Kept"));
        d->BTNCANCEL->click();
    });
    EXPECT_EQ(ShowCreateMacroDialog(QStringLiteral("/tmp"), name, &host), 2);
    EXPECT_TRUE(name.isEmpty());
    // 49 plain characters and a character of two units: the pair is not split.
    EXPECT_EQ(CutMacroName(QString(49, QChar('x')) + QString::fromUtf8("\xF0\x9F\x98\x80") + QStringLiteral("yz")).size(), 49);
}

}  // namespace
}  // namespace orn::ui
