// The button function menu of the MAIN page: the nine slots open it at the mouse with their
// current function highlighted; a choice runs the assignment on the current profile, writes the
// profile back and marks the settings changed; the slots' captions and tool tips follow.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <array>
#include <functional>

#include "common/ui/TuiMenuEx.h"
#include "config/ButtonAssignment.h"

class QAbstractButton;

namespace orn {
class TDM;
class TuiMacroSetClass;
}  // namespace orn

namespace orn::ui {

class TButtonFunctionMenu : public QObject {
    Q_OBJECT
public:
    // window: the main window the dialogs centre on.
    TButtonFunctionMenu(TDM& dm, QWidget* window);
    ~TButtonFunctionMenu() override;

    TuiMenuEx uiMenuEx1;
    int FSelectedButtonIndex = 0;
    // Set after every menu choice, whatever it changed: the window's unsaved-changes flag.
    std::function<void()> OnSettingsChanged;
    // "Macro Manager" (1101) was chosen for a slot.
    std::function<void(int slot)> OnMacroManager;

    // Slots 0..8, top to bottom: clicking one opens the menu, entering one sets its tool tip.
    void AttachSlots(const std::array<QAbstractButton*, kAssignableSlots>& buttons);
    void SetMacroDatabase(const TuiMacroSetClass* db);
    // The menu's font follows the language; the Macro sub-menu and the captions are rebuilt.
    void SetLanguage(const QString& languageId);

    // Clears and rebuilds the sub-items of "Macro" from the current macro set.
    void RebuildMacroMenu();
    // Captions of all slots from the current profile ("SetButton" of the page refresh).
    void RefreshCaptions();
    void SetSlotCaption(int slot, int menuItemId);
    // The caption a slot holding `entry` shows.
    QString CaptionOf(const TBUTTONFUNCINFO& entry) const;
    void SetSlotToolTip(int slot);

    // BtnSet1Click: the menu at the mouse with the slot's function highlighted.
    void BtnSetClick(int slot);
    // uiMenuEx1ItemsClick: runs the assignment for the remembered slot. A choice that needs a key
    // dialog opens it (open(), never a nested loop) and assigns when it finishes, into the
    // profile and slot it was opened for.
    void ItemsClick(std::uint32_t menuItemId);

private:
    struct DialogProbe;
    // Runs the assignment on (profile, slot) with `dialogs` answering for the key dialog.
    void assign(int profile, int slot, int menuItemId, const TKeyDialogs& dialogs);
    void openKeyDialog(int profile, int slot, int menuItemId, const DialogProbe& probe);
    void buildMenu();
    std::vector<TFunctionMenuItem> menuData() const;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool mouseClick_ = false;  // the slot's next click comes from the mouse

    TDM& dm_;
    QPointer<QWidget> window_;
    const TuiMacroSetClass* db_ = nullptr;
    std::array<QPointer<QAbstractButton>, kAssignableSlots> slots_{};
};

}  // namespace orn::ui
