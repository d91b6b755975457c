// Buttons of other profiles than the current one keep playing their own macro when the macro list
// changes in the macro manager: checked on the emulated mouse's memory after Apply, and across a
// restart of the window over the files it saved.
#include "CfgFixture.h"
#include "MacroManagerHelpers.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPointer>

#include "common/records/WideText.h"
#include "config/ButtonFunctionMenu.h"
#include "config/MainPage.h"
#include "macros/MacroFirstStart.h"
#include "macros/ui/FrmMacro.h"
#include "tests/macros/MacroTestHelpers.h"

namespace orn {
namespace {

using test::AnswerEach;
using test::CfgWindowTest;
using test::whenManagerShown;

// Key down and up of each virtual key, in turn.
std::vector<TMACROKEY> taps(std::initializer_list<Byte> keys) {
    std::vector<TMACROKEY> out;
    for (Byte k : keys) {
        out.push_back(test::key(k, true));
        out.push_back(test::key(k, false));
    }
    return out;
}

class MacroBindingEndToEnd : public CfgWindowTest {
protected:
    // The database the window opens: Macro1 taps A, Macro2 B, Macro3 D, Macro4 E twice.
    void writeDatabase() {
        TuiMacroSetClass db;
        ASSERT_TRUE(OpenMacroDatabase(db, *dm));
        ASSERT_TRUE(db.CreateNewMacro(u"Macro3"));
        ASSERT_TRUE(db.CreateNewMacro(u"Macro4"));
        const std::vector<TMACROKEY> actions[] = {taps({'A'}), taps({'B'}), taps({'D'}), taps({'E', 'E'})};
        TuiMacroClass& list = db.CurrentMacroClass();
        for (int i = 0; i < 4; ++i) {
            list.SetMacroListIndex(i);
            TMACROKEYINFO m = list.GetCurrentMacroKeyItem();
            m.MacroListCount = static_cast<Integer>(actions[i].size());
            std::copy(actions[i].begin(), actions[i].end(), m.MacroList);
            list.SaveBackCurrentMacroKeyInfo(m);
        }
        db.SaveBackCurrentMacroClassDataToCurrentMacroList();
        db.SaveMacroSetDB();
    }
    void assign(int profile, int slot, int menuItemId) {
        window->BtnProfileClick(profile);
        window->ButtonFunctionMenu->FSelectedButtonIndex = slot;
        window->ButtonFunctionMenu->ItemsClick(static_cast<std::uint32_t>(menuItemId));
    }
    // Chooses "Macro Manager" on `slot` as the menu does; the click returns with the manager open,
    // so this waits until it closed and its result reached the profile.
    void chooseMacroManager(int slot) {
        window->ButtonFunctionMenu->FSelectedButtonIndex = slot;
        window->ButtonFunctionMenu->ItemsClick(1101);
        // The newest: an earlier one may still wait for its deletion.
        const auto opened = window->findChildren<ui::TFrmMacro*>();
        ASSERT_FALSE(opened.isEmpty());
        QPointer<ui::TFrmMacro> f = opened.last();
        ASSERT_TRUE(test::runQtUntil([&] { return !f || !f->isVisible(); }));
    }
    std::vector<int> memory(int address, int length) {
        std::vector<int> out;
        for (int i = 0; i < length; ++i) out.push_back(memoryByte(address + i));
        return out;
    }
    // The record of a slot in a profile's button block (0x0090 + 256 per profile, a count byte,
    // then four bytes per device position; slots 0..3 keep their position, slot 8 is at 7).
    std::vector<int> buttonRecord(int profile, int devicePosition) {
        return memory(0x0090 + 256 * profile + 1 + 4 * devicePosition, 4);
    }
    void renameFirstMacroTo(ui::TFrmMacro* f, const QString& name) {
        f->ListBoxMacroList->setCurrentRow(0);
        f->MacroListMenuClick(1);  // RENAME
        f->TextBoxSelectedMacroName->setText(name);
        emit f->TextBoxSelectedMacroName->returnPressed();
    }
};

// A button of Profile2 holds Macro3; Macro1 is deleted while Profile1 is current.
TEST_F(MacroBindingEndToEnd, DeletingAnEarlierMacroMovesTheOtherProfilesButtonWithItsMacro) {
    writeDatabase();
    open();
    assign(1, 3, 1104);  // Profile2, slot 3: Macro3 at position 2
    ASSERT_EQ(window->MainPage->BtnSet[3]->text(), "Macro #3 <Macro3>");
    window->BtnProfileClick(0);
    whenManagerShown([](ui::TFrmMacro* f) {
        AnswerEach yes;
        f->ListBoxMacroList->setCurrentRow(0);
        f->BSBTNDELETEMACRO->click();
        EXPECT_EQ(yes.shown.size(), 1) << "Macro1 was on no button: no word about buttons";
        f->BtnClose->click();
    });
    chooseMacroManager(4);

    ASSERT_TRUE(applied());
    // Function 0x11 (macro), slot 1 (Macro3 is now second), image of 9 bytes.
    EXPECT_EQ(buttonRecord(1, 3), (std::vector<int>{0x11, 0x01, 0x09, 0x00}));
    // Slot 1 at 0x0500 + 200: D down (usage 7), D up, the end record without loop.
    EXPECT_EQ(memory(0x05C8, 9), (std::vector<int>{0x84, 0x07, 0x00, 0x04, 0x07, 0x00, 0x07, 0x00, 0x00}));
    // Profile2 shows it too when switched to.
    window->BtnProfileClick(1);
    EXPECT_EQ(window->MainPage->BtnSet[3]->text(), "Macro #2 <Macro3>");
}

// Profile5 Button 9 holds Macro1, which is renamed to M1.
TEST_F(MacroBindingEndToEnd, RenameKeepsTheButtonOnItsMacroAfterApplyAndRestart) {
    writeDatabase();
    open();
    assign(4, 8, 1102);
    ASSERT_EQ(window->MainPage->BtnSet[8]->text(), "Macro #1 <Macro1>");
    // Renamed with OK while Profile5 is current.
    whenManagerShown([this](ui::TFrmMacro* f) {
        renameFirstMacroTo(f, "M1");
        f->BTNOK->click();
    });
    chooseMacroManager(8);
    EXPECT_EQ(window->MainPage->BtnSet[8]->text(), "Macro #1 <M1>");
    ASSERT_TRUE(applied());
    EXPECT_EQ(buttonRecord(4, 7), (std::vector<int>{0x11, 0x00, 0x09, 0x00}));
    EXPECT_EQ(memory(0x0500, 9), (std::vector<int>{0x84, 0x04, 0x00, 0x04, 0x04, 0x00, 0x07, 0x00, 0x00}));

    // Renamed again from Profile1 and closed with X; the window's save question saves.
    window->BtnProfileClick(0);
    whenManagerShown([this](ui::TFrmMacro* f) {
        renameFirstMacroTo(f, "Macro one");
        f->BtnClose->click();
    });
    chooseMacroManager(5);
    {
        AnswerEach save;
        window->close();
        ASSERT_EQ(save.shown.size(), 1) << save.shown.join("/").toStdString();
        EXPECT_TRUE(save.shown[0].contains("save the current setting")) << save.shown[0].toStdString();
    }
    window.reset();
    dm = std::make_unique<TDM>();
    open();
    window->BtnProfileClick(4);
    EXPECT_EQ(window->MainPage->BtnSet[8]->text(), "Macro #1 <Macro one>");
    EXPECT_EQ(wideText(window->FMacroSetClass->CurrentMacroKeyInfoList()[0].szMacroName), u"Macro one");
    ASSERT_TRUE(applied());
    EXPECT_EQ(buttonRecord(4, 7), (std::vector<int>{0x11, 0x00, 0x09, 0x00}));
    EXPECT_EQ(memory(0x0500, 9), (std::vector<int>{0x84, 0x04, 0x00, 0x04, 0x04, 0x00, 0x07, 0x00, 0x00}));
}

}  // namespace
}  // namespace orn
