// The window keeps what the user set: building and refreshing pages writes nothing, an edit lands
// in the profile it was opened for, a menu click outlives the menu's rebuild, refused files and
// unusable databases change nothing. The real window against the emulated mouse.
#include "CfgFixture.h"
#include "../monitor/ChildProcess.h"

#include <QAccessible>
#include <QRadioButton>
#include <QSpinBox>

#include <dlfcn.h>

#include <cstring>
#include <utility>

#include "common/device/DeviceProtocol.h"
#include "common/records/WideText.h"
#include "common/input/HookLibrary.h"
#include "common/storage/ProfileFiles.h"
#include "common/storage/Paths.h"
#include "common/ui/SkinStyle.h"
#include "common/ui/TuiMenuEx.h"
#include "config/ButtonFunctionMenu.h"
#include "config/CpiLevels.h"
#include "config/DpiPage.h"
#include "config/MainPage.h"
#include "config/ProfileFileDialogs.h"
#include "macros/ui/TFrmFire.h"
#include "macros/ui/TFrmSingleKey.h"
#include "macros/MacroFirstStart.h"
#include "macros/uiMacroSetClass.h"

namespace orn {
namespace {

using test::DialogAnswer;

// The scriptable hook library: keys injected as the desktop's hook would report them.
struct Script {
    void* handle = ::dlopen(KEYTAP_SCRIPT_PATH, RTLD_NOW | RTLD_LOCAL);
    int (*Key)(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) =
        reinterpret_cast<decltype(Key)>(::dlsym(handle, "KeytapScriptKey"));
    int (*Delivered)() = reinterpret_cast<decltype(Delivered)>(::dlsym(handle, "KeytapScriptDelivered"));

    // Presses and releases a key and waits until the hook delivered both.
    void tap(std::uint32_t vk, std::uint32_t scan) {
        for (const bool down : {true, false}) {
            const int before = Delivered();
            Key(vk, scan, down ? 0u : LLKHF_UP, 1000);
            test::runQtUntil([&] { return Delivered() > before; }, std::chrono::seconds(5));
        }
    }
};

class WindowKeepsEdits : public test::CfgWindowTest {
protected:
    // Stores an edit of profile slot p as another program would have left it: stored, unmarked.
    void storeProfile(int p, const std::function<void(TMOUSECONFIGINFO&)>& edit) {
        auto info = std::make_unique<TMouseProfileInfo>();
        dm->ReadProfileInfo(*info, p);
        edit(info->ConfigInfo);
        dm->SaveBackToProfileInfo(*info, p);
        if (p == dm->FProfileIndex) dm->ReadCurrentProfileInfo();
        dm->SaveBackAllProfileInfoToRegistry();
        for (int i = 0; i < kProfileSlots; ++i) dm->SetProfileChanged(i, false);
    }
    std::unique_ptr<TMouseProfileInfo> stored(int p) {
        auto info = std::make_unique<TMouseProfileInfo>();
        dm->ReadProfileInfo(*info, p);
        return info;
    }
    // What a second program reading the store sees.
    std::unique_ptr<TMouseProfileInfo> storedElsewhere(int p) {
        TDM other;
        auto info = std::make_unique<TMouseProfileInfo>();
        other.ReadProfileInfo(*info, p);
        return info;
    }
};

// Starting on a 500 Hz profile shows 500 Hz and leaves it so, through a bare apply.
TEST_F(WindowKeepsEdits, StartUpAndApplyKeepTheStoredReportRate) {
    storeProfile(1, [](TMOUSECONFIGINFO& c) { c.ReportRate = 500; });
    dm->SwitchToProfile(1);
    dm->SaveBackAllProfileSettingInfo();
    open();
    EXPECT_EQ(dm->FCurrentProfileInfo.ConfigInfo.ReportRate, 500);
    EXPECT_TRUE(window->MainPage->RadioRate[2]->isChecked());  // "500Hz"
    EXPECT_FALSE(dm->IsProfileChanged(1));
    EXPECT_FALSE(window->state().unsavedChanges);
    const std::size_t mark = logLines().size();
    ASSERT_TRUE(applied());
    // Profile2's report rate byte, when written, says 500 Hz: code 02 (250 Hz would be 04).
    for (const auto& w : writesSince(mark)) {
        if (w.address == devmem::reportRate(1)) {
            EXPECT_EQ(w.bytes, std::vector<int>{0x02});
        }
    }
    EXPECT_EQ(storedElsewhere(1)->ConfigInfo.ReportRate, 500);
}

// A level whose X/Y link is on but whose stored values differ shows both values exactly, on the
// sliders and as numbers, after a profile switch, and the switch marks nothing.
TEST_F(WindowKeepsEdits, ProfileSwitchShowsLinkedLevelsAsStored) {
    storeProfile(1, [](TMOUSECONFIGINFO& c) {
        c.UseDiffentXY[0] = 1;
        c.CPIState[0].Enabled = 1;
        c.CPIState[0].X = 800;
        c.CPIState[0].Y = 1600;
    });
    open();
    window->BtnProfile[1]->click();
    const auto& row = window->DpiPage->Rows[0];
    EXPECT_TRUE(row.CheckCPI->isChecked());
    EXPECT_EQ(row.TrackX->value(), 800 / 50);
    EXPECT_EQ(row.TrackY->value(), 1600 / 50);
    EXPECT_EQ(row.TxtXNum->text(), "800");
    EXPECT_EQ(row.TxtYNum->text(), "1600");
    EXPECT_EQ(dm->FCurrentProfileInfo.ConfigInfo.CPIState[0].X, 800);
    EXPECT_EQ(dm->FCurrentProfileInfo.ConfigInfo.CPIState[0].Y, 1600);
    EXPECT_FALSE(dm->IsProfileChanged(1));
}

// "Load File" refuses a foreign, truncated or damaged file with its message and changes no byte.
TEST_F(WindowKeepsEdits, RefusedProfileFilesChangeNothing) {
    open();
    std::vector<char> zeroBody(sizeof(TMouseProfileInfo), 0), otherVersion(sizeof(TMouseProfileInfo), 0);
    zeroBody[0] = 0x03;  // a valid header over a body of zeros
    zeroBody[1] = 0x01;
    otherVersion[0] = 0x04;
    otherVersion[1] = 0x01;
    const struct {
        const char* name;
        std::vector<char> bytes;
        std::string message;
    } cases[] = {
        {"other.gpf", otherVersion, kProfileVersionIncorrectText},
        {"four.gpf", {0x03, 0x01, 0x00, 0x00}, kProfileFileTooShortText},
        {"notes.txt", {'n', 'o', 't', 'e', 's', '\n'}, kNotAProfileFileText},
        {"zero.gpf", zeroBody, std::string(kProfileFileDamagedText) + "\nbutton count is 0, outside 9..15"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = home.root() / c.name;
        std::ofstream(file, std::ios::binary).write(c.bytes.data(), static_cast<std::streamsize>(c.bytes.size()));
        setProfileFileChooser([&](QWidget*, bool, const QString&) { return QString::fromStdString(file.string()); });
        const auto before = std::make_unique<TMouseProfileInfo>(dm->FCurrentProfileInfo);
        const auto storedBefore = storedElsewhere(0);
        DialogAnswer a(ui::kDialogOK);
        window->BtnLoad->click();
        setProfileFileChooser({});
        EXPECT_TRUE(a.texts.contains(QString::fromStdString(c.message))) << a.texts.join("|").toStdString();
        EXPECT_EQ(std::memcmp(before.get(), &dm->FCurrentProfileInfo, sizeof *before), 0);
        EXPECT_EQ(std::memcmp(&storedBefore->ConfigInfo, &storedElsewhere(0)->ConfigInfo, sizeof(TMOUSECONFIGINFO)), 0);
    }
}

// "Macro Manager" chosen in the menu rebuilds the Macro sub-menu that held the clicked item; the
// click's delivery reads nothing of it afterwards (the sanitizer build aborted here).
TEST_F(WindowKeepsEdits, MacroManagerFromTheMenuOutlivesTheMenuRebuild) {
    open();
    int opened = 0;
    window->MacroManagerOpener = [&](TuiMacroSetClass&, const QString&, QWidget*, TMacroBinding*,
                                     const ui::TMacroManagerDone& done) {
        ++opened;
        done({2, {}, true});  // closed with the X at once, inside the click
    };
    std::vector<std::uint32_t> delivered;
    QObject::connect(window->uiMenuEx1, &ui::TuiMenuEx::itemsClick, [&](std::uint32_t id) { delivered.push_back(id); });
    window->MainPage->BtnSet[2]->click();
    ASSERT_TRUE(window->uiMenuEx1->IsMenuOpen());
    auto* top = QAccessible::queryAccessibleInterface(window->uiMenuEx1->Items().Box());
    top->child(10)->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
    QApplication::processEvents();  // actions are carried out after they returned
    ui::TuiMenuItemsEx& macros = window->uiMenuEx1->Items().Items(10)->SubItems();
    ASSERT_TRUE(macros.GetIsMenuOpened());
    QAccessible::queryAccessibleInterface(macros.Box())
        ->child(0)
        ->actionInterface()
        ->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(test::runQtUntil([&] { return opened == 1; }));
    EXPECT_EQ(delivered, (std::vector<std::uint32_t>{1101}));
    EXPECT_EQ(macros.Count(), 3);  // rebuilt: "Macro Manager", Macro1, Macro2
}

// The manager chosen in the menu is opened and the click returns while it is open. A profile
// switch posted meanwhile waits, and the macro chosen lands in the profile and slot the manager
// was opened for; after a switch that did not wait, it still lands there and not in the current one.
TEST_F(WindowKeepsEdits, MacroManagerFromTheMenuReturnsAtOnceAndItsResultStaysWithItsSlot) {
    open();
    ui::TMacroManagerDone pending;
    window->MacroManagerOpener = [&](TuiMacroSetClass&, const QString&, QWidget*, TMacroBinding*,
                                     ui::TMacroManagerDone done) { pending = std::move(done); };
    window->MainPage->BtnSet[4]->click();
    ASSERT_TRUE(window->uiMenuEx1->IsMenuOpen());
    auto* top = QAccessible::queryAccessibleInterface(window->uiMenuEx1->Items().Box());
    top->child(10)->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
    QApplication::processEvents();
    ui::TuiMenuItemsEx& macros = window->uiMenuEx1->Items().Items(10)->SubItems();
    ASSERT_TRUE(macros.GetIsMenuOpened());
    QAccessible::queryAccessibleInterface(macros.Box())
        ->child(0)
        ->actionInterface()
        ->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(test::runQtUntil([&] { return bool(pending); }));
    const auto profile3Before = stored(2);
    window->WndProc({kMsgMouseProfileSwitched, 2, 0});
    test::runQtUntil([] { return false; }, std::chrono::seconds(1));
    EXPECT_EQ(dm->FProfileIndex, 0);  // held while the manager is open
    std::exchange(pending, {})({ui::kDialogOK, QStringLiteral("Macro2"), false});
    ASSERT_TRUE(test::runQtUntil([&] { return dm->FProfileIndex == 2; }));
    const TBUTTONFUNCINFO edited = stored(0)->ConfigInfo.ButtonFuncInfo[4];
    EXPECT_EQ(edited.FunctionType, kFuncTypeMacro);
    EXPECT_EQ(edited.MenuItemId, 1103);
    EXPECT_EQ(wideText(edited.MacroName), u"Macro2");
    EXPECT_EQ(std::memcmp(&stored(2)->ConfigInfo.ButtonFuncInfo[4], &profile3Before->ConfigInfo.ButtonFuncInfo[4],
                          sizeof(TBUTTONFUNCINFO)),
              0);

    // Opened on Profile3 slot 6; Profile1 made current before it closes.
    window->ButtonFunctionMenu->FSelectedButtonIndex = 5;
    window->ButtonFunctionMenu->ItemsClick(1101);
    ASSERT_TRUE(pending);
    const auto profile1Before = stored(0);
    EXPECT_FALSE(window->BtnProfile[0]->isEnabled());  // no switch from the window while it is open
    window->BtnProfileClick(0);  // a switch that came some other way all the same
    ASSERT_EQ(dm->FProfileIndex, 0);
    std::exchange(pending, {})({ui::kDialogOK, QStringLiteral("Macro1"), false});
    EXPECT_EQ(wideText(stored(2)->ConfigInfo.ButtonFuncInfo[5].MacroName), u"Macro1");
    EXPECT_TRUE(dm->IsProfileChanged(2));
    EXPECT_EQ(std::memcmp(&dm->FCurrentProfileInfo.ConfigInfo.ButtonFuncInfo[5],
                          &profile1Before->ConfigInfo.ButtonFuncInfo[5], sizeof(TBUTTONFUNCINFO)),
              0);
}

// A profile switch posted by the monitor while a key dialog is open waits until the dialog has
// closed: the key lands in the profile and slot the dialog was opened for.
TEST_F(WindowKeepsEdits, ProfileSwitchDuringAKeyDialogWaitsAndTheKeyStaysWithItsProfile) {
    open();
    ui::TButtonFunctionMenu& menu = *window->ButtonFunctionMenu;
    menu.FSelectedButtonIndex = 4;
    menu.ItemsClick(802);  // "Copy"
    const auto profile3Before = stored(2);
    bool seen = false;
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* d = qobject_cast<ui::TFrmSingleKey*>(QApplication::activeModalWidget());
        if (!d || seen) return;
        seen = true;
        window->WndProc({kMsgMouseProfileSwitched, 2, 0});  // as the monitor's send is served
        d->SetKey({0x41, 0});                                 // A
        d->BTNOK->click();
    });
    timer.start();
    menu.ItemsClick(6);  // "Single Key": opened, not run
    ASSERT_TRUE(test::runQtUntil([&] { return seen && !QApplication::activeModalWidget(); }));
    ASSERT_TRUE(test::runQtUntil([&] { return dm->FProfileIndex == 2; }));
    const auto profile1 = stored(0);
    const TBUTTONFUNCINFO& edited = profile1->ConfigInfo.ButtonFuncInfo[4];
    EXPECT_EQ(edited.FunctionType, kFuncTypeSingleKey);
    EXPECT_EQ(edited.SingleKeyInfo.nKeyValue1, 0x41);
    EXPECT_EQ(std::memcmp(&stored(2)->ConfigInfo.ButtonFuncInfo[4], &profile3Before->ConfigInfo.ButtonFuncInfo[4],
                          sizeof(TBUTTONFUNCINFO)),
              0);
    EXPECT_TRUE(window->BtnProfile[2]->isChecked());
}

// Numbers typed into Fire(times) and Delay(ms) stay numbers: the hook library sees those keys
// too, but only a key pressed outside the boxes becomes the key to fire.
TEST_F(WindowKeepsEdits, NumbersTypedIntoTheFireBoxesAreNeverTheFireKey) {
    static Script script;
    ASSERT_NE(script.handle, nullptr);
    HookLibrary::SetLibraryFile(KEYTAP_SCRIPT_PATH);
    open();
    bool seen = false;
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* d = qobject_cast<ui::TFrmFire*>(QApplication::activeModalWidget());
        if (!d || seen || !d->isActiveWindow()) return;  // keys count once the dialog has the keyboard
        seen = true;
        d->RadioKey->setChecked(true);
        script.tap(0x4B, 0x25);  // K, with the focus on the dialog: the key to fire
        d->NumBoxFire->setFocus();
        script.tap(0x38, 0x09);  // 8 into Fire(times)
        d->NumBoxFire->setValue(8);
        d->NumboxDelay->setFocus();
        script.tap(0x30, 0x0B);  // 0 into Delay(ms)
        d->NumboxDelay->setValue(100);
        d->BTNOK->click();
    });
    timer.start();
    ui::TButtonFunctionMenu& menu = *window->ButtonFunctionMenu;
    menu.FSelectedButtonIndex = 4;
    menu.ItemsClick(12);  // "Fire key..."
    ASSERT_TRUE(test::runQtUntil([&] { return seen && !QApplication::activeModalWidget(); }));
    HookLibrary::SetLibraryFile({});
    const TBUTTONFUNCINFO& slot = dm->FCurrentProfileInfo.ConfigInfo.ButtonFuncInfo[4];
    EXPECT_EQ(slot.FunctionType, kFuncTypeFire);
    EXPECT_EQ(slot.AdvFireKeyInfo.KeyValue.nKeyValue1, 0x4B);
    EXPECT_EQ(slot.AdvFireKeyInfo.KeyCode, 0x0E);  // HID usage of K
    EXPECT_EQ(slot.AdvFireKeyInfo.nLoopCount, 8);
    EXPECT_EQ(slot.AdvFireKeyInfo.DelyValue, 100);
}

// While an apply runs every control that changes state or starts another apply is off, a second
// apply cannot start inside it, and the pages show what the apply read back when it ends.
TEST_F(WindowKeepsEdits, OneApplyAtATimeWithTheStateControlsOffAndThePagesRefreshedAfter) {
    open();
    ASSERT_TRUE(applied());  // the mouse holds every profile: its current level is 0
    window->WndProc({kMsgSetCpiLevel, 2, 0});
    auto style = [&](int level) { return ui::styleName(window->DpiPage->Rows[level].BtnCPI).toStdString(); };
    ASSERT_EQ(style(2), kStyleLevelCurrent);
    const std::size_t updatesBefore = mouse->withMouse([](EmuMouse& m) { return m.updateStates().size(); });
    window->BtnApply->click();
    ASSERT_TRUE(window->applying());
    std::vector<QWidget*> off{window->Pages,   window->PopBoxLanguage, window->BtnSave,   window->BtnLoad,
                              window->BtnRestor, window->BtnRestoreAll, window->BtnOK,     window->BtnCancel,
                              window->BtnApply, window->BtnClose};
    for (QWidget* b : window->BtnProfile) off.push_back(b);
    for (QWidget* w : off) EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_TRUE(window->BtnCPI->isEnabled());  // the tabs and minimise stay
    EXPECT_TRUE(window->BTNMIN->isEnabled());
    EXPECT_FALSE(window->StartApply(true));
    settle();
    for (QWidget* w : off) EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    // Command 6 once with 0, once with 1: no apply ran inside another.
    const auto updates = mouse->withMouse([](EmuMouse& m) { return m.updateStates(); });
    EXPECT_EQ(std::vector<int>(updates.begin() + static_cast<long>(updatesBefore), updates.end()),
              (std::vector<int>{0, 1}));
    EXPECT_EQ(dm->FCurrentProfileInfo.ConfigInfo.CurrentCPIIndex, 0);
    EXPECT_EQ(style(0), kStyleLevelCurrent);
    EXPECT_EQ(style(2), kStyleLevelEnabled);
}

// An apply against a mouse that stopped answering (the emulator under SIGSTOP) leaves the window
// answering throughout; it ends once the mouse runs again.
TEST_F(WindowKeepsEdits, ApplyAgainstAStoppedMouseLeavesTheWindowAnswering) {
    mouse.reset();
    test::ChildProcess emu({(programFolder() / "ornmouse-emu").string(), "run"});
    ASSERT_TRUE(test::runQtUntil([&] {
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(home.emuFolder(), ec))
            if (e.path().extension() == ".sock") return true;
        return false;
    }));
    open();
    ::kill(emu.pid(), SIGSTOP);
    window->BtnApply->click();
    ASSERT_TRUE(window->applying());
    // A 20 ms timer keeps firing while the apply waits on the mouse.
    QTimer tick;
    tick.setInterval(20);
    auto last = std::chrono::steady_clock::now();
    std::chrono::steady_clock::duration worst{};
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const auto now = std::chrono::steady_clock::now();
        worst = std::max(worst, now - last);
        last = now;
    });
    tick.start();
    const auto stopUntil = std::chrono::steady_clock::now() + std::chrono::milliseconds(2500);
    test::runQtUntil([&] { return std::chrono::steady_clock::now() > stopUntil; });
    tick.stop();
    EXPECT_TRUE(window->applying());
    EXPECT_LT(worst, std::chrono::milliseconds(250));
    ::kill(emu.pid(), SIGCONT);
    ASSERT_TRUE(test::runQtUntil([&] { return !window->applying(); }, std::chrono::seconds(120)));
}

// A macro database with a count past its records: kept under a backup name, told once, and the
// window starts with the default set.
TEST_F(WindowKeepsEdits, UnusableMacroDatabaseIsSetAsideToldOnceAndTheDefaultsStart) {
    const std::filesystem::path file = dm->GetPersonalDocumentMacroDatabasePath();
    {
        TuiMacroSetClass db;
        ASSERT_TRUE(OpenMacroDatabase(db, file));
    }
    std::vector<char> bytes(std::filesystem::file_size(file));
    std::ifstream(file, std::ios::binary).read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes[0] = 22;  // 22 macro sets: one more than the records hold
    std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    {
        DialogAnswer a(ui::kDialogOK);
        open();
        ASSERT_TRUE(test::runQtUntil([&] { return a.shown > 0; }));
        EXPECT_TRUE(a.texts.join(" ").contains("MacroSet.MSDB.bak")) << a.texts.join("|").toStdString();
    }
    std::vector<char> kept(bytes.size());
    std::ifstream(file.string() + ".bak", std::ios::binary).read(kept.data(), static_cast<std::streamsize>(kept.size()));
    EXPECT_EQ(kept, bytes);
    EXPECT_TRUE(window->FMacroSetClass->MacroSetExist(u"DefaultMacroSet"));
    window.reset();
    DialogAnswer again(ui::kDialogOK);
    open();
    QApplication::processEvents();
    EXPECT_EQ(again.shown, 0);
}

}  // namespace
}  // namespace orn
