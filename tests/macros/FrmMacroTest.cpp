// The macro manager window driven headless: recording through the scriptable hook library and
// through the window's own key events, the action tools, the lists and the closing buttons.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

#include "MacroTestHelpers.h"
#include "common/input/HookLibrary.h"
#include "common/input/uiHook.h"
#include "common/ui/ControlAccessible.h"
#include "common/ui/SkinButton.h"
#include "common/ui/TuiMenuEx.h"
#include "common/ui/WarningDialog.h"
#include "macros/MacroFirstStart.h"
#include "macros/ui/CheckImageButton.h"
#include "macros/ui/FrmMacro.h"

namespace orn::ui {
namespace {

using test::button;
using test::delay;
using test::key;
using test::sameAction;

struct Script {
    void* handle = nullptr;
    int (*Key)(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) = nullptr;
    int (*Delivered)() = nullptr;
    void (*SetUnavailable)(int) = nullptr;
    static Script& get() {
        // The lambda runs once, on the first get(), and every later test reuses the same handle
        // and pointers. If dlopen fails it returns with a null handle and all three pointers null,
        // which SetUp asserts on before any call. RTLD_NOW resolves every symbol at load, and
        // RTLD_LOCAL keeps the library's symbols out of the global namespace.
        static Script s = [] {
            Script l;
            l.handle = ::dlopen(KEYTAP_SCRIPT_PATH, RTLD_NOW | RTLD_LOCAL);
            if (l.handle == nullptr) return l;
            l.Key = reinterpret_cast<decltype(l.Key)>(::dlsym(l.handle, "KeytapScriptKey"));
            l.Delivered = reinterpret_cast<decltype(l.Delivered)>(::dlsym(l.handle, "KeytapScriptDelivered"));
            l.SetUnavailable = reinterpret_cast<decltype(l.SetUnavailable)>(::dlsym(l.handle, "KeytapScriptSetUnavailable"));
            return l;
        }();
        return s;
    }
};

// Pumps Qt events in slices of up to 20 ms until done() holds, giving up after 10 s with false so
// the caller's ASSERT or EXPECT reports the timeout. done() is checked before the first pump, so a
// condition that already holds returns true without processing any events.
bool processUntil(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Answers the next warning dialog with OK (1) or Cancel (2) once it runs; records its text.
void answerNextDialog(int answer, QString* text = nullptr) {
    // A zero-delay single shot runs on the next event-loop pass, which is inside the modal
    // dialog's own loop once the following click opens it. So this must be queued before that
    // click. The ASSERT_NE only returns from the lambda, leaving the dialog unanswered if it is
    // missing.
    QTimer::singleShot(0, [answer, text] {
        auto* dialog = qobject_cast<TFrmDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        if (text) *text = dialog->LabelText->text();
        (answer == 1 ? dialog->BTNOK : dialog->BTNCANCEL)->click();
    });
}

// Copies exactly MacroListCount actions from the fixed array, so the result has the length the
// macro claims.
std::vector<TMACROKEY> actionsOf(const TMACROKEYINFO& m) {
    return {m.MacroList, m.MacroList + m.MacroListCount};
}

void expectActions(const std::vector<TMACROKEY>& got, const std::vector<TMACROKEY>& want) {
    // The size is asserted first, so the loop below never indexes past either vector.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_TRUE(sameAction(got[i], want[i])) << "action " << i;
}

QStringList texts(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
}

// Each test gets its own temporary macro database file and a window that loads the scriptable
// library as its hook library. The tests rely on the fresh database holding two macros named
// Macro1 and Macro2.
class FrmMacroTest : public ::testing::Test {
protected:
    void SetUp() override {
        Script& s = Script::get();
        ASSERT_NE(s.handle, nullptr) << ::dlerror();
        // The library stays loaded across tests, so an unavailable flag left by an earlier test is
        // cleared here.
        s.SetUnavailable(0);
        HookLibrary::SetLibraryFile(KEYTAP_SCRIPT_PATH);
        file = dir.path() / "MacroSet.MSDB";
        ASSERT_TRUE(OpenMacroDatabase(db, file));
    }
    void TearDown() override {
        // The window is destroyed while the library path is still set, and only then are the
        // availability flag and the library file restored.
        form.reset();
        Script::get().SetUnavailable(0);
        HookLibrary::SetLibraryFile({});
    }
    void open() {
        form = std::make_unique<TFrmMacro>();
        form->AttachMacroSet(db);
        form->show();
        // Lets the show-related events run before the test starts clicking.
        QApplication::processEvents();
    }
    // One key event through the scriptable library, delivered on the Qt loop.
    void hookKey(std::uint32_t vk, bool down, std::uint32_t time) {
        // The delivery count is taken before injecting, so the wait below ends only once this very
        // key has reached the window. Key returns 1 when a hook took the key and 0 when none is
        // installed, as the later checks show. A release passes LLKHF_UP, a press passes 0, and
        // time is in milliseconds.
        const int before = Script::get().Delivered();
        ASSERT_EQ(Script::get().Key(vk, 0, down ? 0u : LLKHF_UP, time), 1);
        ASSERT_TRUE(processUntil([&] { return Script::get().Delivered() > before; }));
    }
    TMACROKEYINFO stored(int i = 0) const {
        // Reads the macro back from the database rather than the window, so each check proves the
        // window wrote its change through.
        return db.MacroSetList()[static_cast<std::size_t>(db.CurrentMacroSetIndex())].MacroArrays[i];
    }

    test::TempDir dir;
    std::filesystem::path file;
    TuiMacroSetClass db;
    std::unique_ptr<TFrmMacro> form;
};

TEST_F(FrmMacroTest, RecordsThroughTheHookWithLivePreview) {
    open();
    ASSERT_TRUE(form->uiHook1()->DLLLoaded());
    EXPECT_EQ(texts(form->ListBoxMacroList), (QStringList{"Macro1", "Macro2"}));
    EXPECT_EQ(form->TextBoxSelectedMacroName->text(), "Macro1");
    form->BtnAutoDelay->click();  // a new macro has delays off; switch them on
    ASSERT_TRUE(form->BtnAutoDelay->isChecked());
    EXPECT_EQ(stored().nAutoAddDelay, 1);

    form->BtnMacroStart->click();
    ASSERT_TRUE(form->Recording());
    EXPECT_TRUE(form->BtnMacroStop->isEnabled());
    EXPECT_TRUE(form->BtnMacroStop->isChecked());
    EXPECT_FALSE(form->ListBoxMacroList->isEnabled());
    EXPECT_FALSE(form->BSBTNNEWMACRO->isEnabled());
    EXPECT_FALSE(form->BtnMacroStart->isEnabled());

    // Timestamps trace the delays. A goes down at 1000, and the second press at 1030 is a repeat
    // and adds nothing. A goes up at 1150, giving 150. B goes down after a 12000 ms gap, which is
    // kept but not previewed, and B goes up at 1316, giving 10 more.
    hookKey('A', true, 1000);
    hookKey('A', true, 1030);  // auto-repeat: nothing
    hookKey('A', false, 1150);
    hookKey('B', true, 13150);  // a 12 s pause: no preview item
    hookKey('B', false, 13160);
    EXPECT_EQ(texts(form->ListBoxMacroKey), (QStringList{" A", "150", " A", " B", "10", " B"}));
    EXPECT_EQ(form->lableTotalActions->text(), "6");

    form->BtnMacroStop->click();
    EXPECT_FALSE(form->Recording());
    EXPECT_FALSE(form->BtnMacroStop->isEnabled());
    EXPECT_FALSE(form->BtnMacroStart->isChecked());
    EXPECT_TRUE(form->ListBoxMacroList->isEnabled());
    // After the stop, the 12000 ms delay appears in both the stored list and the list box, so
    // there are 7 actions and a total delay of 150 + 12000 + 10 = 12160.
    expectActions(actionsOf(stored()), {key('A', true), delay(150), key('A', false), delay(12000),
                                        key('B', true), delay(10), key('B', false)});
    EXPECT_EQ(texts(form->ListBoxMacroKey), (QStringList{" A", "150", " A", "12000", " B", "10", " B"}));
    EXPECT_EQ(form->LabelAllDelayTime->text(), "12160");
    EXPECT_EQ(form->lableTotalActions->text(), "7");
    // The hook is released again.
    EXPECT_EQ(Script::get().Key('C', 0, 0, 20000), 0);
}

TEST_F(FrmMacroTest, WindowKeysRecordWhereTheLibraryCannotCapture) {
    // With the library unable to capture, DLLLoaded is false and recording has to come from the
    // window's own key events.
    Script::get().SetUnavailable(1);
    open();
    ASSERT_FALSE(form->uiHook1()->DLLLoaded());
    form->BtnMacroStart->click();
    ASSERT_TRUE(form->Recording());
    // The events go straight to the stop button widget. Their acceptance is returned, but the
    // calls below do not use it.
    auto send = [&](QEvent::Type type, int qtKey, quint64 time) {
        QKeyEvent e(type, qtKey, Qt::NoModifier);
        e.setTimestamp(time);
        QApplication::sendEvent(form->BtnMacroStop, &e);
        return e.isAccepted();
    };
    send(QEvent::KeyPress, Qt::Key_Space, 500);  // swallowed: the stop button is not pressed
    send(QEvent::KeyRelease, Qt::Key_Space, 540);
    send(QEvent::KeyPress, Qt::Key_Left, 600);
    send(QEvent::KeyRelease, Qt::Key_Left, 700);
    EXPECT_TRUE(form->Recording());
    form->BtnMacroStop->click();
    // Delays are off in a new macro.
    expectActions(actionsOf(stored()), {key(0x20, true), key(0x20, false), key(0x25, true, 1), key(0x25, false, 1)});
}

// Escape ends a recording from the keyboard, through the library (X11) and through the window's
// own keys (Wayland); it is not recorded, and the stop button says so.
TEST_F(FrmMacroTest, EscapeStopsTheRecordingAndIsNotRecorded) {
    // Both paths run against the same database. Each pass opens its own window and destroys it at
    // the end, so the second pass starts from a fresh form.
    for (const bool library : {true, false}) {
        SCOPED_TRACE(library ? "library" : "window keys");
        Script::get().SetUnavailable(library ? 0 : 1);
        open();
        EXPECT_NE(form->BtnMacroStop->accessibleDescription().indexOf(QStringLiteral("Escape")), -1);
        form->BtnMacroStart->click();
        ASSERT_TRUE(form->Recording());
        auto send = [&](QEvent::Type type, int qtKey, quint64 time) {
            QKeyEvent e(type, qtKey, Qt::NoModifier);
            e.setTimestamp(time);
            QApplication::sendEvent(form->BtnMacroStop, &e);
        };
        if (library) {
            hookKey('A', true, 1000);
            hookKey('A', false, 1100);
            hookKey(0x1B, true, 1200);
        } else {
            send(QEvent::KeyPress, Qt::Key_A, 1000);
            send(QEvent::KeyRelease, Qt::Key_A, 1100);
            send(QEvent::KeyPress, Qt::Key_Escape, 1200);
        }
        // The stop can land on a later event-loop pass, so the test waits for it instead of
        // checking at once.
        EXPECT_TRUE(processUntil([&] { return !form->Recording(); }));
        if (library) {
            // The window has the key after the library: it stopped the recording, and closes nothing.
            send(QEvent::KeyPress, Qt::Key_Escape, 1200);
            EXPECT_TRUE(form->isVisible());
            // The Escape release finds no hook, because stopping the recording removed it.
            EXPECT_EQ(Script::get().Key(0x1B, 0, LLKHF_UP, 1300), 0);  // the hook is gone
        }
        else send(QEvent::KeyRelease, Qt::Key_Escape, 1300);
        EXPECT_FALSE(form->Recording());
        expectActions(actionsOf(stored()), {key('A', true), key('A', false)});
        EXPECT_TRUE(form->BtnMacroStart->hasFocus());
        EXPECT_EQ(ShownAnnouncement(form.get()), QStringLiteral("Recording stopped."));
        form.reset();
    }
}

TEST_F(FrmMacroTest, StartWithoutMacroSpringsBackAndDeletingTheLastMacroEmptiesBothLists) {
    open();
    // On a fresh macro, with delays off, this mouse-menu choice leaves the selected macro with two
    // actions.
    form->MouseEventMenuClick(1);
    ASSERT_EQ(form->ListBoxMacroKey->count(), 2);
    // Each delete shows a confirmation, so an OK answer is queued before every click; two deletes
    // remove both macros.
    for (int i = 0; i < 2; ++i) {
        answerNextDialog(1);
        form->BSBTNDELETEMACRO->click();
    }
    EXPECT_EQ(form->ListBoxMacroList->count(), 0);
    EXPECT_FALSE(form->ListBoxMacroList->isEnabled());
    EXPECT_EQ(form->ListBoxMacroKey->count(), 0);
    EXPECT_FALSE(form->BSBTNDELETEMACRO->isEnabled());
    EXPECT_TRUE(form->TextBoxSelectedMacroName->text().isEmpty());
    EXPECT_EQ(form->lableTotalActions->text(), "0");
    EXPECT_EQ(db.CurrentMacroKeyInfoList().size(), 0u);

    // With no macro selected, Start does not record, and its checked state is undone.
    form->BtnMacroStart->click();
    EXPECT_FALSE(form->Recording());
    EXPECT_FALSE(form->BtnMacroStart->isChecked());
    EXPECT_FALSE(form->BtnMacroStop->isEnabled());
}

TEST_F(FrmMacroTest, DeleteAsksAndCancelKeepsTheMacro) {
    open();
    QString text;
    // 2 answers Cancel; the dialog's text is captured for the check below.
    answerNextDialog(2, &text);
    form->BSBTNDELETEMACRO->click();
    EXPECT_EQ(text, "Are you sure you want to delete this macro?");
    EXPECT_EQ(form->ListBoxMacroList->count(), 2);
}

TEST_F(FrmMacroTest, NewMacroIsCreatedSelectedOrRefusedWhenTheListIsFull) {
    open();
    QString answer = "Jump";
    // The name prompt is replaced by a lambda that returns `answer` by reference, so reassigning
    // `answer` sets the next new macro's name.
    form->AskNewMacroName = [&](QWidget*) { return answer; };
    form->BSBTNNEWMACRO->click();
    EXPECT_EQ(texts(form->ListBoxMacroList), (QStringList{"Macro1", "Macro2", "Jump"}));
    EXPECT_EQ(form->ListBoxMacroList->currentRow(), 2);
    EXPECT_EQ(form->TextBoxSelectedMacroName->text(), "Jump");
    // A name that already exists adds nothing, and the selection moves to the existing macro at
    // row 0.
    answer = "Macro1";
    form->BSBTNNEWMACRO->click();
    EXPECT_EQ(form->ListBoxMacroList->count(), 3);
    EXPECT_EQ(form->ListBoxMacroList->currentRow(), 0);
    // Three macros exist, and i from 3 to 29 adds 27 more, which fills the list to 30.
    for (int i = 3; i < 30; ++i) {
        answer = QStringLiteral("M%1").arg(i);
        form->BSBTNNEWMACRO->click();
    }
    ASSERT_EQ(form->ListBoxMacroList->count(), 30);
    bool asked = false;
    // At 30 macros the refusal comes before the name prompt, so `asked` must stay false.
    form->AskNewMacroName = [&](QWidget*) { asked = true; return QStringLiteral("X"); };
    QString text;
    answerNextDialog(1, &text);
    form->BSBTNNEWMACRO->click();
    EXPECT_EQ(text, "Too many macros to be create!");
    EXPECT_FALSE(asked);
}

TEST_F(FrmMacroTest, MouseMenuToolsDelayEditAndReachedMax) {
    open();
    // Delays on, so the inserted click carries a 10 ms delay between press and release.
    form->BtnAutoDelay->click();
    // The "MOUSE ACTION..." menu opens beside its button; LEFT BUTTON inserts three actions.
    form->bsbtnMouseEvent->click();
    ASSERT_TRUE(form->uiMenuExMouseEvent->IsMenuOpen());
    form->uiMenuExMouseEvent->PerformClick(form->uiMenuExMouseEvent->Items().Items(0));
    form->uiMenuExMouseEvent->CloseAll();
    expectActions(actionsOf(stored()), {button(1, true), delay(10), button(1, false)});
    EXPECT_EQ(form->LabelAllDelayTime->text(), "10");
    EXPECT_EQ(form->lableTotalActions->text(), "3");
    EXPECT_EQ(form->ListBoxMacroKey->currentRow(), 2);

    // Delay editing in place: applied on change, hidden without applying on focus loss.
    form->ListBoxMacroKey->setCurrentRow(1);
    // Emitting the signal directly opens the in-place editor on row 1, the 10 ms delay.
    emit form->ListBoxMacroKey->itemDoubleClicked(form->ListBoxMacroKey->item(1));
    ASSERT_TRUE(form->DelayEdit->isVisible());
    EXPECT_EQ(form->DelayEdit->value(), 10);
    // Changing the value applies it to the stored action and closes the editor at once.
    form->DelayEdit->setValue(250);
    EXPECT_FALSE(form->DelayEdit->isVisible());
    EXPECT_EQ(actionValue(stored().MacroList[1]), 250);
    EXPECT_EQ(form->ListBoxMacroKey->item(1)->text(), "250");
    emit form->ListBoxMacroKey->itemDoubleClicked(form->ListBoxMacroKey->item(1));
    ASSERT_TRUE(form->DelayEdit->isVisible());
    // A focus loss hides the editor without applying. The later setValue(999) therefore leaves the
    // stored delay at 250.
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(form->DelayEdit, &out);
    EXPECT_FALSE(form->DelayEdit->isVisible());
    form->DelayEdit->setValue(999);
    EXPECT_EQ(actionValue(stored().MacroList[1]), 250);

    // Tools act on the selected action.
    form->ListBoxMacroKey->setCurrentRow(0);
    // Copy row 0 and paste it once: 3 actions become 4.
    form->BtnToolCopy->click();
    form->BtnToolPaste->click();
    EXPECT_EQ(stored().MacroListCount, 4);

    // Fill to 59 with pastes; the 60th is refused with "REACHED MAX".
    while (stored().MacroListCount < 59) form->BtnToolPaste->click();
    EXPECT_FALSE(form->LayoutActionsFull->isVisible());
    form->BtnToolPaste->click();
    EXPECT_EQ(stored().MacroListCount, 59);
    EXPECT_TRUE(form->LayoutActionsFull->isVisible());
    form->BSBTNInsertAction->click();
    EXPECT_FALSE(form->Recording());
    EXPECT_TRUE(form->LayoutActionsFull->isVisible());
    form->BtnToolDelete->click();
    EXPECT_EQ(stored().MacroListCount, 58);
    EXPECT_FALSE(form->LayoutActionsFull->isVisible());
}

TEST_F(FrmMacroTest, LoopAndRepeatButtonsPairAndStore) {
    open();
    // Switching the loop on enables its count box with a count of 1, and the box value is stored
    // as it changes. The run-while-pressed button then turns the loop off, disables the box and
    // stores a count of 0. The two delay buttons are paired the same way: custom delay also checks
    // auto delay, and unchecking auto delay clears custom delay.
    form->BtnMacroLoop->click();
    EXPECT_TRUE(form->BoxMacroLoop->isEnabled());
    EXPECT_EQ(stored().nLoopCount, 1);
    form->BoxMacroLoop->setValue(12);
    EXPECT_EQ(stored().nLoopCount, 12);
    form->BTNLOOPRUN->click();
    EXPECT_FALSE(form->BtnMacroLoop->isChecked());
    EXPECT_FALSE(form->BoxMacroLoop->isEnabled());
    EXPECT_EQ(stored().nLoopRunWhenPressed, 1);
    EXPECT_EQ(stored().nLoopCount, 0);
    form->BtnCustomDelay->click();
    EXPECT_TRUE(form->BtnAutoDelay->isChecked());
    EXPECT_TRUE(form->NumBoxDelay->isEnabled());
    form->BtnAutoDelay->click();
    EXPECT_FALSE(form->BtnCustomDelay->isChecked());
    EXPECT_FALSE(form->NumBoxDelay->isEnabled());
}

TEST_F(FrmMacroTest, RenameUpAndDownFromTheListMenu) {
    open();
    // Row 1 is Macro2; UP swaps it to row 0 and keeps it selected.
    form->ListBoxMacroList->setCurrentRow(1);
    form->MacroListMenuClick(2);  // UP
    EXPECT_EQ(texts(form->ListBoxMacroList), (QStringList{"Macro2", "Macro1"}));
    EXPECT_EQ(form->ListBoxMacroList->currentRow(), 0);
    form->MacroListMenuClick(1);  // RENAME
    ASSERT_FALSE(form->TextBoxSelectedMacroName->isReadOnly());
    // A name already in use is refused with a warning, and the box stays editable for another try.
    form->TextBoxSelectedMacroName->setText("Macro1");
    QString text;
    answerNextDialog(1, &text);
    emit form->TextBoxSelectedMacroName->returnPressed();
    EXPECT_EQ(text, "A macro of this name already exists!");
    EXPECT_FALSE(form->TextBoxSelectedMacroName->isReadOnly());
    form->TextBoxSelectedMacroName->setText("Fire");
    emit form->TextBoxSelectedMacroName->returnPressed();
    EXPECT_TRUE(form->TextBoxSelectedMacroName->isReadOnly());
    EXPECT_EQ(texts(form->ListBoxMacroList), (QStringList{"Fire", "Macro1"}));
    form->MacroListMenuClick(3);  // DOWN
    EXPECT_EQ(texts(form->ListBoxMacroList), (QStringList{"Macro1", "Fire"}));
    // After DOWN, the macro stored at position 1 has nMacroIndex 1, so the index field follows the
    // list position.
    EXPECT_EQ(stored(1).nMacroIndex, 1);
}

TEST_F(FrmMacroTest, ErrorMarkShowsForStoredErrorsAndGoesWithAnEdit) {
    // Before the window opens, the first macro is stored with one action and its error flag and
    // count set, so the window shows the error mark from stored data only.
    TMACROKEYINFO m = db.CurrentMacroClass().GetCurrentMacroKeyItem();
    m.MacroListCount = 1;
    m.MacroList[0] = key('A', true);
    m.HaveErrors = 1;
    m.ErrorCount = 1;
    db.CurrentMacroClass().SaveBackCurrentMacroKeyInfo(m);
    db.SaveBackCurrentMacroClassDataToCurrentMacroList();
    open();
    EXPECT_FALSE(form->ListBoxMacroList->item(0)->icon().isNull());
    EXPECT_TRUE(form->ListBoxMacroList->item(1)->icon().isNull());
    form->MouseEventMenuClick(2);  // the edit runs the error removal
    EXPECT_TRUE(form->ListBoxMacroList->item(0)->icon().isNull());
    EXPECT_EQ(stored().HaveErrors, 0);
}

// Opens the manager as the window does and waits until it closed.
TMacroManagerOutcome runManager(TuiMacroSetClass& db, const QString& name) {
    // The outcome arrives through the callback once the manager closes. Events are pumped until
    // then, and a timeout yields a default outcome so the test goes on to report what failed.
    std::optional<TMacroManagerOutcome> out;
    OpenMacroManager(db, name, nullptr, nullptr, [&](const TMacroManagerOutcome& o) { out = o; });
    EXPECT_TRUE(processUntil([&] { return out.has_value(); }));
    return out.value_or(TMacroManagerOutcome{});
}

TEST_F(FrmMacroTest, OkSavesCancelAsksAndKeepsEditsInTheDatabase) {
    // Cancel after an edit: the file is not written, the database instance keeps the edit.
    const auto before = test::fileBytes(file);
    QString name = "Macro2";
    // This runs inside the manager's modal loop. The manager opens on Macro2, and the edit is made
    // there. The nested single shot is queued before Cancel, so it answers the question that
    // Cancel raises.
    QTimer::singleShot(0, [&] {
        auto* f = qobject_cast<TFrmMacro*>(QApplication::activeModalWidget());
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->TextBoxSelectedMacroName->text(), "Macro2");
        f->MouseEventMenuClick(1);
        QTimer::singleShot(0, [f] {
            auto* dialog = qobject_cast<TFrmDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->LabelText->text(), "Do you want to leave macro manager without saving?");
            dialog->BTNOK->click();
        });
        f->BTNCANCEL->click();
    });
    TMacroManagerOutcome out = runManager(db, name);
    EXPECT_EQ(out.Result, 2);
    EXPECT_EQ(out.MacroName, "Macro2");
    EXPECT_TRUE(out.NeedUpdate);  // the macros changed under the buttons
    EXPECT_EQ(test::fileBytes(file), before);
    EXPECT_EQ(stored(1).MacroListCount, 2);
    db.SaveMacroSetDB();  // any later save carries the edit
    const auto after = test::fileBytes(file);
    // Set 0, macro 1: MacroListCount at 4 + 64 + 896 + 768.
    EXPECT_EQ(test::le32(after, 4 + 64 + 896 + 768), 2u);

    // OK saves and hands back the current macro's name.
    QTimer::singleShot(0, [] {
        auto* f = qobject_cast<TFrmMacro*>(QApplication::activeModalWidget());
        ASSERT_NE(f, nullptr);
        // Selects Macro1 and edits it, so OK writes that edit to the file and returns Macro1's
        // name.
        f->ListBoxMacroList->setCurrentRow(0);
        f->MouseEventMenuClick(2);
        f->BTNOK->click();
    });
    out = runManager(db, name);
    EXPECT_EQ(out.Result, 1);
    EXPECT_EQ(out.MacroName, "Macro1");
    // The two offsets differ by 896, the step from macro 0 to macro 1: 4 + 64 + 768 = 836 for
    // macro 0 here and 1732 for macro 1 above.
    EXPECT_EQ(test::le32(test::fileBytes(file), 4 + 64 + 768), 2u);

    // The close button closes with the cancel result without a question.
    QTimer::singleShot(0, [] {
        auto* f = qobject_cast<TFrmMacro*>(QApplication::activeModalWidget());
        ASSERT_NE(f, nullptr);
        // No edit has been made in this session, so Close returns the cancel result without a
        // dialog and with NeedUpdate false.
        f->BtnClose->click();
    });
    out = runManager(db, out.MacroName);
    EXPECT_EQ(out.Result, 2);
    EXPECT_FALSE(out.NeedUpdate);
}

TEST_F(FrmMacroTest, EveryControlHasAnAccessibleName) {
    open();
    for (QWidget* w : form->findChildren<QWidget*>()) {
        // Buttons, lists, line edits and spin boxes must be named. Top-level widgets and widgets
        // inside a spin box, such as its own line edit, are skipped.
        const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QListWidget*>(w) ||
                             qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w);
        if (!control || w->parentWidget() == nullptr || qobject_cast<QAbstractSpinBox*>(w->parentWidget()))
            continue;
        EXPECT_FALSE(w->accessibleName().isEmpty()) << w->metaObject()->className() << " " << w->objectName().toStdString();
    }
    EXPECT_EQ(form->BtnMacroStart->accessibleName(), "Start recording");
    EXPECT_EQ(form->BtnMacroStop->accessibleName(), "Stop recording");
    EXPECT_EQ(form->BtnMin->accessibleName(), "Minimize");
    EXPECT_EQ(form->BtnClose->accessibleName(), "Close");
    EXPECT_EQ(form->BSBTNInsertAction->accessibleName(), "RECORD AFTER");
    // The lists expose their items by their texts.
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(form->ListBoxMacroList);
    ASSERT_NE(list, nullptr);
    QStringList names;
    for (int i = 0; i < list->childCount(); ++i) names << list->child(i)->text(QAccessible::Name);
    EXPECT_TRUE(names.contains("Macro1")) << names.join(",").toStdString();
}

}  // namespace
}  // namespace orn::ui
