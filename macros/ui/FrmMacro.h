// TFrmMacro: the modal "MACRO MANAGER" window over TMacroManagerLogic. It edits the macro set
// database it is lent, records through its own TuiHook and writes the database only on OK.
#pragma once

#include <QDialog>

#include <functional>
#include <memory>

#include "macros/MacroManagerLogic.h"
#include "macros/MacroRename.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QSpinBox;
class QPushButton;
class QFrame;

namespace orn {
class TuiHook;
}

namespace orn::ui {
class SkinButton;
class TuiMenuEx;
class TCheckImageButton;
class TMacroRecordingController;

class TFrmMacro : public QDialog {
    Q_OBJECT
public:
    explicit TFrmMacro(QWidget* parent = nullptr);
    ~TFrmMacro() override;

    // Attaches the database (not owned) and fills the macro list. With a binding (not owned), the
    // profiles' buttons follow every change of the macro list, the user is told of buttons that
    // lost their macro, and OK saves the database and those profiles together.
    void AttachMacroSet(TuiMacroSetClass& macroSet, TMacroBinding* binding = nullptr);
    // Makes the macro of exactly that name current; false when the set has none.
    bool SelectMacroByName(const QString& name);
    QString CurrentMacroName() const;

    bool FCreateFlag = false;
    QString FMacroPath;
    bool FCreateByOther = false;
    // Set at the close when the macros of the set differ from those the window opened with
    // (also after CANCEL: the edits stay in the database, and buttons must follow them).
    bool FNeedUpdate = false;
    // Whether the macros of the set differ from those the window opened with.
    bool MacrosChanged() const;

    // Asks the name of a new macro (empty when cancelled). Tests replace it.
    std::function<QString(QWidget*)> AskNewMacroName;

    TMacroManagerLogic* Logic() { return FLogic.get(); }
    TuiHook* uiHook1();
    TuiMenuEx* uiMenuExMouseEvent = nullptr;
    TuiMenuEx* uiMenuExMacroList = nullptr;

    QLabel* ImageBack = nullptr;
    QLabel* LabelTitle = nullptr;
    SkinButton* BtnMin = nullptr;
    SkinButton* BtnClose = nullptr;
    QLineEdit* TextBoxSelectedMacroName = nullptr;
    QListWidget* ListBoxMacroList = nullptr;
    QPushButton* IMGMACROLISTSCROLLUP = nullptr;
    QPushButton* IMGMACROLISTSCROLLDOWN = nullptr;
    SkinButton* BSBTNNEWMACRO = nullptr;
    SkinButton* BSBTNDELETEMACRO = nullptr;
    QListWidget* ListBoxMacroKey = nullptr;
    QSpinBox* DelayEdit = nullptr;  // binding name "DELAYEDIT"
    QPushButton* BtnMacroStart = nullptr;
    QPushButton* BtnMacroStop = nullptr;
    QLabel* LabelAllDelayTime = nullptr;
    QLabel* lableTotalActions = nullptr;
    QWidget* LayoutActionsFull = nullptr;
    TCheckImageButton* BtnAutoDelay = nullptr;
    TCheckImageButton* BtnCustomDelay = nullptr;
    QSpinBox* NumBoxDelay = nullptr;
    TCheckImageButton* BtnMacroLoop = nullptr;
    QSpinBox* BoxMacroLoop = nullptr;
    TCheckImageButton* BTNLOOPRUN = nullptr;
    SkinButton* BSBTNInsertAction = nullptr;
    SkinButton* BtnToolDelete = nullptr;
    SkinButton* BtnToolMoveUp = nullptr;
    SkinButton* BtnToolMoveDown = nullptr;
    SkinButton* BtnToolCopy = nullptr;
    SkinButton* BtnToolCut = nullptr;
    SkinButton* BtnToolPaste = nullptr;
    SkinButton* bsbtnMouseEvent = nullptr;
    SkinButton* BTNOK = nullptr;
    SkinButton* BTNCANCEL = nullptr;

    // Handlers, public so that the window can be driven like its controls are.
    void BtnMacroStartStopClick(int tag);
    void MouseEventMenuClick(int itemId);
    void MacroListMenuClick(int itemId);
    bool Recording() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;
    void done(int result) override;

private:
    void buildControls();
    void assignSkin();
    void wireHandlers();
    void fillMacroList();
    void showMacro();
    void showActions();
    void showOptions();
    void showTotals();
    void setIdleControls(bool idle);
    void macroListSelectionChanged();
    void actionListSelectionChanged();
    void beginDelayEdit();
    void applyDelayEdit(int value);
    void hideDelayEdit();
    void newMacro();
    void deleteMacro();
    void actionTool(TActionTool tool);
    void recordAfter();
    // The hook and the window key capture record from here on; controls wait until the stop.
    void beginRecording();
    void stopRecording();
    void okClick();
    void cancelClick();
    void scrollMacroList(int direction);
    void beginRename();
    void endRename(bool apply);
    // The name box back to showing the current macro, read-only.
    void renameEnded();
    // One message naming the buttons that the last change of the macro list disabled.
    void tellUnboundButtons();

    static constexpr int kWidth = 900;
    static constexpr int kHeight = 620;

    std::unique_ptr<TMacroRecordingController> FRecorder;
    TuiMacroSetClass* FMacroSetClass = nullptr;  // lent by the opener
    std::vector<TMACROKEYINFO> FOpenedWith;
    std::unique_ptr<TMacroManagerLogic> FLogic;
    bool FFilling = false;
    bool FDelayEditOpen = false;
    TMacroRename FRename;
};

// What the manager hands back when it closes: the modal result (1 after OK), the macro current
// at OK (the proposed one otherwise), and whether the macros changed under the buttons.
struct TMacroManagerOutcome {
    int Result = 0;
    QString MacroName;
    bool NeedUpdate = false;
};
using TMacroManagerDone = std::function<void(const TMacroManagerOutcome&)>;

// Opens the manager window-modal over `parent` on the proposed macro and returns at once, without
// an event loop of its own; `done` runs once it closed, then the manager is deleted. The manager
// keeps `done` until then, so what `done` holds (e.g. the binding) outlives the manager's use.
TFrmMacro* OpenMacroManager(TuiMacroSetClass& macroSet, const QString& macroName, QWidget* parent,
                            TMacroBinding* binding, TMacroManagerDone done);

}  // namespace orn::ui
