// "Macro Manager" (1101) from a button slot of the configuration window, end to end: a macro
// recorded through the scriptable hook library, assigned with OK and applied to the emulated mouse;
// CANCEL after edits carried by a later apply; deleting every macro.
#include "CfgFixture.h"
#include "MacroManagerHelpers.h"

#include <dlfcn.h>

#include <fstream>
#include <iterator>
#include <tuple>

#include <QLineEdit>
#include <QListWidget>
#include <QPointer>

#include "common/input/HookLibrary.h"
#include "common/records/WideText.h"
#include "config/MainPage.h"
#include "config/ButtonFunctionMenu.h"
#include "macros/ui/CheckImageButton.h"
#include "macros/ui/FrmMacro.h"

namespace orn {
namespace {

using test::AnswerEach;
using test::CfgWindowTest;
using test::whenManagerShown;

struct Script {
    void* handle = ::dlopen(KEYTAP_SCRIPT_PATH, RTLD_NOW | RTLD_LOCAL);
    int (*Key)(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) =
        reinterpret_cast<decltype(Key)>(::dlsym(handle, "KeytapScriptKey"));
    int (*Delivered)() = reinterpret_cast<decltype(Delivered)>(::dlsym(handle, "KeytapScriptDelivered"));
};

Script& script() {
    static Script s;
    return s;
}

void processUntil(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < end) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

class MacroManagerPath : public CfgWindowTest {
protected:
    void SetUp() override {
        CfgWindowTest::SetUp();
        ASSERT_NE(script().handle, nullptr);
        HookLibrary::SetLibraryFile(KEYTAP_SCRIPT_PATH);
    }
    void TearDown() override {
        CfgWindowTest::TearDown();
        HookLibrary::SetLibraryFile({});
    }
    // Chooses "Macro Manager" on slot `slot` the way the menu does and waits until it closed.
    void chooseMacroManager(int slot) {
        window->ButtonFunctionMenu->FSelectedButtonIndex = slot;
        window->ButtonFunctionMenu->ItemsClick(1101);
        // The newest: an earlier one may still wait for its deletion.
        const auto opened = window->findChildren<ui::TFrmMacro*>();
        ASSERT_FALSE(opened.isEmpty());
        QPointer<ui::TFrmMacro> f = opened.last();
        processUntil([&] { return !f || !f->isVisible(); });
        ASSERT_TRUE(!f || !f->isVisible());
    }
    std::vector<int> memory(int address, int length) {
        std::vector<int> out;
        for (int i = 0; i < length; ++i) out.push_back(memoryByte(address + i));
        return out;
    }
    const TBUTTONFUNCINFO& slot(int s) { return dm->FCurrentProfileInfo.ConfigInfo.ButtonFuncInfo[s]; }
};

TEST_F(MacroManagerPath, RecordedMacroAssignedWithOkReachesTheMouse) {
    open();
    whenManagerShown([](ui::TFrmMacro* f) {
        EXPECT_EQ(f->TextBoxSelectedMacroName->text(), "Macro1");
        f->BtnAutoDelay->click();
        f->BtnMacroStart->click();
        for (auto [vk, down, time] : {std::tuple{0x41u, true, 1000u}, std::tuple{0x41u, false, 1150u}}) {
            const int before = script().Delivered();
            EXPECT_EQ(script().Key(vk, 0x1E, down ? 0u : LLKHF_UP, time), 1);
            processUntil([&] { return script().Delivered() > before; });
        }
        f->BtnMacroStop->click();
        f->BTNOK->click();
    });
    chooseMacroManager(3);
    EXPECT_EQ(slot(3).FunctionType, 4);
    EXPECT_EQ(slot(3).MenuItemId, 1102);
    EXPECT_EQ(wideText(slot(3).MacroName), u"Macro1");
    EXPECT_EQ(slot(3).MacroKeyInfo.MacroListCount, 3);
    EXPECT_EQ(window->MainPage->BtnSet[3]->text(), "Macro #1 <Macro1>");
    EXPECT_TRUE(window->state().unsavedChanges);
    // The Macro sub-menu lists the two macros after "Macro Manager".
    EXPECT_EQ(window->ButtonFunctionMenu->uiMenuEx1.Items().Items(10)->SubItems().Count(), 3);

    ASSERT_TRUE(applied());
    // Slot 0 at 0x0500: A down (HID usage 4), 150 ms, A up, end record without loop.
    EXPECT_EQ(memory(0x0500, 12), (std::vector<int>{0x84, 0x04, 0x00, 0x06, 0x96, 0x00, 0x04, 0x04, 0x00,
                                                    0x07, 0x00, 0x00}));
}

TEST_F(MacroManagerPath, CancelAfterEditsIsCarriedByTheNextApply) {
    open();
    whenManagerShown([](ui::TFrmMacro* f) {
        f->MouseEventMenuClick(1);  // delays off in a new macro: left down, left up
        f->BTNOK->click();
    });
    chooseMacroManager(3);
    ASSERT_EQ(slot(3).FunctionType, 4);

    whenManagerShown([](ui::TFrmMacro* f) {
        f->ListBoxMacroKey->setCurrentRow(1);
        f->MouseEventMenuClick(2);  // right down, right up after the left release
        test::DialogAnswer leave(ui::kDialogOK);
        f->BTNCANCEL->click();
    });
    chooseMacroManager(3);
    EXPECT_EQ(slot(3).FunctionType, 4);  // the slot keeps its macro
    EXPECT_EQ(slot(3).MacroKeyInfo.MacroListCount, 4);  // and follows its edits

    ASSERT_TRUE(applied());
    // Button records: kind 1 + 128 for a press, then the button code (1 left, 2 right).
    EXPECT_EQ(memory(0x0500, 15), (std::vector<int>{0x81, 0x01, 0x00, 0x01, 0x01, 0x00, 0x81, 0x02, 0x00,
                                                    0x01, 0x02, 0x00, 0x07, 0x00, 0x00}));
    // The apply wrote the database file with the edit: set 0, macro 0, MacroListCount at 4+64+768.
    std::ifstream in(window->FMacroSetClass->MacroSetDBFile(), std::ios::binary);
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_GE(bytes.size(), 4u + 64 + 772);
    EXPECT_EQ(bytes[4 + 64 + 768], 4);
}

TEST_F(MacroManagerPath, DeletingEveryMacroLeavesTheSlotDisabled) {
    open();
    whenManagerShown([](ui::TFrmMacro* f) { f->BTNOK->click(); });
    chooseMacroManager(2);
    ASSERT_EQ(slot(2).FunctionType, 4);

    whenManagerShown([](ui::TFrmMacro* f) {
        AnswerEach answers;
        for (int i = 0; i < 2; ++i) f->BSBTNDELETEMACRO->click();
        // Macro1 was on the slot: deleting it says so, once; Macro2 was on no button.
        ASSERT_EQ(answers.shown.size(), 3);
        EXPECT_TRUE(answers.shown[1].contains("Profile1 Button 3 (Macro1)")) << answers.shown[1].toStdString();
        EXPECT_TRUE(answers.shown[2].contains("Are you sure")) << answers.shown[2].toStdString();
        EXPECT_EQ(f->ListBoxMacroList->count(), 0);
        EXPECT_FALSE(f->ListBoxMacroList->isEnabled());
        EXPECT_EQ(f->ListBoxMacroKey->count(), 0);
        f->BTNOK->click();
    });
    chooseMacroManager(2);
    EXPECT_EQ(slot(2).FunctionType, 10);
    EXPECT_EQ(slot(2).FunctionIndex, 36);
    EXPECT_EQ(slot(2).MenuItemId, 17);
    EXPECT_EQ(window->ButtonFunctionMenu->uiMenuEx1.Items().Items(10)->SubItems().Count(), 1);
}

}  // namespace
}  // namespace orn
