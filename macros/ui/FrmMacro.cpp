/*
 * The macro manager dialog lists the macros of an attached set, shows the selected macro's options
 * and actions, records new actions and saves or discards on close. Controls forward each user
 * action to a TMacroManagerLogic built in AttachMacroSet, then redraw from it through
 * fillMacroList, showMacro, showOptions and showActions. FFilling is raised while the window
 * writes into controls so that their change signals don't feed back into the logic. Recording runs
 * through a TMacroRecordingController whose callbacks preview each entry and hand the finished
 * entries to the logic. The macro list taken at attach is the baseline for deciding on close
 * whether anything changed.
 */
#include "macros/ui/FrmMacro.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QSpinBox>

#include <algorithm>
#include <cstring>
#include <exception>

#include "common/input/uiHook.h"
#include "common/records/WideText.h"
#include "common/ui/ControlAccessible.h"
#include "common/ui/SkinButton.h"
#include "common/ui/SkinStyle.h"
#include "common/ui/SkinnedDialog.h"
#include "common/ui/Translate.h"
#include "common/ui/TuiMenuEx.h"
#include "common/ui/WarningDialog.h"
#include "macros/ui/TFrmCreat.h"
#include "macros/ui/ActionItemDelegate.h"
#include "macros/ui/CheckImageButton.h"
#include "macros/ui/MacroListView.h"
#include "macros/ui/MacroRecordingController.h"

namespace orn::ui {

namespace {

// T translates UTF-8 text; fromWide and toWide convert between QString and the UTF-16 strings the
// logic works with.
QString T(const char* text) { return Translate(QString::fromUtf8(text)); }
QString fromWide(const std::u16string& s) {
    return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size()));
}
std::u16string toWide(const QString& s) { return s.toStdU16String(); }

}  // namespace

TFrmMacro::TFrmMacro(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TFrmMacro"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(kWidth, kHeight);
    setWindowTitle(T("MACRO MANAGER"));
    setAccessibleName(windowTitle());
    // newMacro calls whatever is stored here and passes the returned name, empty or not, on to the
    // logic.
    AskNewMacroName = [this](QWidget* host) {
        QString name;
        ShowCreateMacroDialog(FMacroPath, name, host);
        return name;
    };
    FRecorder = std::make_unique<TMacroRecordingController>(this);
    buildControls();
    assignSkin();
    wireHandlers();
    // Each entry hooked during recording is previewed by the logic and the list redrawn; the view
    // scrolls to the row the logic reports, and a negative or out-of-range row only skips the
    // scroll.
    FRecorder->OnEntry = [this](int state, int key, int extended, int totalTime) {
        const int at = FLogic ? FLogic->PreviewEntry(state, key, extended, totalTime) : -1;
        showActions();
        if (at >= 0 && at < ListBoxMacroKey->count()) ListBoxMacroKey->scrollToItem(ListBoxMacroKey->item(at));
    };
    // When recording ends, the controller hands over all entries at once for the logic to turn
    // into macro actions.
    FRecorder->OnRecorded = [this](const std::vector<TMACROKEYHOOK>& entries) {
        if (FLogic) FLogic->ConvertRecording(entries);
    };
    // The stop key ends recording as the stop button does, then returns focus to the start button
    // and announces the stop for screen readers.
    FRecorder->OnStopKey = [this] {
        stopRecording();
        BtnMacroStart->setFocus(Qt::OtherFocusReason);
        Announce(BtnMacroStart, T("Recording stopped."));
    };
    // No set is attached yet, so FLogic is null and only the plain idle enable states are applied.
    setIdleControls(true);
}

TFrmMacro::~TFrmMacro() {
    // A running recording is stopped so the recorder does not outlive the window.
    if (Recording()) stopRecording();
}

TuiHook* TFrmMacro::uiHook1() { return &FRecorder->Hook(); }

void TFrmMacro::wireHandlers() {
    connect(BtnClose, &QPushButton::clicked, this, [this] {
        if (Recording()) stopRecording();
        done(kDialogCancel);
    });
    connect(BtnMin, &QPushButton::clicked, this, [this] {
        // The owner's top-level window, if there is one, is minimised along with this dialog.
        if (QWidget* main = parentWidget() ? parentWidget()->window() : nullptr) main->showMinimized();
        showMinimized();
    });
    connect(ListBoxMacroList, &QListWidget::itemSelectionChanged, this, [this] { macroListSelectionChanged(); });
    // Clicking an already selected row fires no selection change, so this refreshes the shown
    // macro; clicks while the list is being filled are ignored.
    connect(ListBoxMacroList, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        if (item && item->isSelected() && !FFilling) macroListSelectionChanged();
    });
    // The menu opens only over an item, and that item is made current first because
    // MacroListMenuClick acts on the current row.
    connect(ListBoxMacroList, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (Recording() || !ListBoxMacroList->isEnabled()) return;
        QListWidgetItem* item = ListBoxMacroList->itemAt(at);
        if (item == nullptr) return;
        ListBoxMacroList->setCurrentItem(item);
        uiMenuExMacroList->ShowMainMenu(0, ListBoxMacroList, vgPlacementMouse);
    });
    uiMenuExMacroList->OnItemsClick = [this](TuiMenuItemEx*, const QString&, std::uint32_t id, const void*, int) {
        MacroListMenuClick(static_cast<int>(id));
    };
    connect(ListBoxMacroKey, &QListWidget::itemSelectionChanged, this, [this] { actionListSelectionChanged(); });
    connect(ListBoxMacroKey, &QListWidget::itemDoubleClicked, this, [this] { beginDelayEdit(); });
    DelayEdit->installEventFilter(this);
    // The first value change after beginDelayEdit opens the box is applied, and applying hides the
    // box again.
    connect(DelayEdit, &QSpinBox::valueChanged, this, [this](int v) {
        if (FDelayEditOpen) applyDelayEdit(v);
    });
    connect(TextBoxSelectedMacroName, &QLineEdit::returnPressed, this, [this] { endRename(true); });
    TextBoxSelectedMacroName->installEventFilter(this);

    connect(IMGMACROLISTSCROLLUP, &QPushButton::clicked, this, [this] { scrollMacroList(-1); });
    connect(IMGMACROLISTSCROLLDOWN, &QPushButton::clicked, this, [this] { scrollMacroList(1); });
    connect(BSBTNNEWMACRO, &QPushButton::clicked, this, [this] { newMacro(); });
    connect(BSBTNDELETEMACRO, &QPushButton::clicked, this, [this] { deleteMacro(); });
    // Start and stop share one handler; the button's "tag" property tells them apart, 1 meaning
    // stop.
    for (QPushButton* b : {BtnMacroStart, BtnMacroStop})
        connect(b, &QPushButton::clicked, this, [this, b] { BtnMacroStartStopClick(b->property("tag").toInt()); });

    connect(BtnAutoDelay, &QCheckBox::clicked, this, [this](bool on) {
        if (FLogic) FLogic->SetAutoDelay(on);
        showOptions();
    });
    connect(BtnCustomDelay, &QCheckBox::clicked, this, [this](bool on) {
        if (FLogic) FLogic->SetCustomDelay(on);
        showOptions();
    });
    // Values written by showOptions arrive while FFilling is set and are not passed back to the
    // logic.
    connect(NumBoxDelay, &QSpinBox::valueChanged, this, [this](int v) {
        if (FLogic && !FFilling) FLogic->SetCustomDelayValue(v);
    });
    connect(BtnMacroLoop, &QCheckBox::clicked, this, [this](bool on) {
        if (FLogic) FLogic->SetLoop(on);
        showOptions();
        showActions();
    });
    connect(BTNLOOPRUN, &QCheckBox::clicked, this, [this](bool on) {
        if (FLogic) FLogic->SetLoopRun(on);
        showOptions();
        showActions();
    });
    connect(BoxMacroLoop, &QSpinBox::valueChanged, this, [this](int v) {
        if (!FLogic || FFilling) return;
        FLogic->SetLoopCount(v);
        showActions();
    });

    connect(BSBTNInsertAction, &QPushButton::clicked, this, [this] { recordAfter(); });
    connect(BtnToolDelete, &QPushButton::clicked, this, [this] { actionTool(TActionTool::Delete); });
    connect(BtnToolMoveUp, &QPushButton::clicked, this, [this] { actionTool(TActionTool::MoveUp); });
    connect(BtnToolMoveDown, &QPushButton::clicked, this, [this] { actionTool(TActionTool::MoveDown); });
    connect(BtnToolCopy, &QPushButton::clicked, this, [this] { actionTool(TActionTool::Copy); });
    connect(BtnToolCut, &QPushButton::clicked, this, [this] { actionTool(TActionTool::Cut); });
    connect(BtnToolPaste, &QPushButton::clicked, this, [this] { actionTool(TActionTool::Paste); });
    connect(bsbtnMouseEvent, &QPushButton::clicked, this, [this] {
        uiMenuExMouseEvent->ShowMainMenu(0, bsbtnMouseEvent, vgPlacementLeft);
    });
    uiMenuExMouseEvent->OnItemsClick = [this](TuiMenuItemEx*, const QString&, std::uint32_t id, const void*, int) {
        MouseEventMenuClick(static_cast<int>(id));
    };

    connect(BTNOK, &QPushButton::clicked, this, [this] { okClick(); });
    connect(BTNCANCEL, &QPushButton::clicked, this, [this] { cancelClick(); });
}

// The list taken here is what MacrosChanged later compares with; a second call replaces the logic,
// binding and baseline.
void TFrmMacro::AttachMacroSet(TuiMacroSetClass& macroSet, TMacroBinding* binding) {
    FMacroSetClass = &macroSet;
    FOpenedWith = macroSet.CurrentMacroKeyInfoList();
    FLogic = std::make_unique<TMacroManagerLogic>(macroSet);
    FLogic->AttachBinding(binding);
    fillMacroList();
}

// The name is looked up in the current macro class; an empty or unknown name leaves the selection
// as it is and returns false.
bool TFrmMacro::SelectMacroByName(const QString& name) {
    if (!FLogic || name.isEmpty()) return false;
    const int i = FMacroSetClass->CurrentMacroClass().IndexOfMacroName(toWide(name));
    if (i < 0) return false;
    FLogic->SelectMacro(i);
    fillMacroList();
    return true;
}

QString TFrmMacro::CurrentMacroName() const {
    return FLogic ? fromWide(FLogic->CurrentMacroName()) : QString();
}

// Recording state lives in the logic; without an attached set it is false.
bool TFrmMacro::Recording() const { return FLogic && FLogic->Recording(); }

// FFilling stays set while items are replaced and while the current row is set, so selection
// signals don't reach the logic; the single macroListSelectionChanged call at the end then shows
// the current macro once.
void TFrmMacro::fillMacroList() {
    FFilling = true;
    ListBoxMacroList->setEnabled(false);
    const std::vector<std::u16string> names = FLogic ? FLogic->MacroNames() : std::vector<std::u16string>{};
    const std::vector<bool> errors = FLogic ? FLogic->ErrorMarks() : std::vector<bool>{};
    FillMacroListItems(ListBoxMacroList, names, errors);
    FFilling = false;
    // With no macros nothing can be selected, so the name box is cleared, delete disabled and the
    // actions redrawn, and the list stays disabled.
    if (names.empty()) {
        TextBoxSelectedMacroName->clear();
        BSBTNDELETEMACRO->setEnabled(false);
        showActions();
        return;
    }
    ListBoxMacroList->setEnabled(!Recording());
    const int current = FLogic->CurrentMacro();
    if (current >= 0) {
        FFilling = true;
        ListBoxMacroList->setCurrentRow(current);
        FFilling = false;
        ListBoxMacroList->scrollToItem(ListBoxMacroList->item(current));
    }
    if (isVisible()) ListBoxMacroList->setFocus();
    macroListSelectionChanged();
}

void TFrmMacro::macroListSelectionChanged() {
    if (FFilling || !FLogic) return;
    const QList<QListWidgetItem*> selected = ListBoxMacroList->selectedItems();
    if (selected.isEmpty()) {
        BSBTNDELETEMACRO->setEnabled(false);
        TextBoxSelectedMacroName->clear();
        return;
    }
    BSBTNDELETEMACRO->setEnabled(!Recording());
    const int row = ListBoxMacroList->row(selected.first());
    // A different row is selected in the logic; the same row only asks the logic to show its macro
    // again.
    if (row != FLogic->CurrentMacro()) FLogic->SelectMacro(row);
    else FLogic->ShowMacro();
    showMacro();
}

void TFrmMacro::showMacro() {
    const QList<QListWidgetItem*> selected = ListBoxMacroList->selectedItems();
    // During a rename the name box is left alone so the typed text is not overwritten.
    if (!FRename.Editing()) TextBoxSelectedMacroName->setText(selected.isEmpty() ? QString() : selected.first()->text());
    const bool wasEnabled = ListBoxMacroList->isEnabled();
    ListBoxMacroList->setEnabled(false);
    showOptions();
    showActions();
    ListBoxMacroList->setEnabled(wasEnabled);
    UpdateMacroErrorMarks(ListBoxMacroList, FLogic->ErrorMarks());
}

// Options are written into the controls under FFilling so their handlers don't write them back;
// the loop count and delay boxes are usable only when idle and their option is on.
void TFrmMacro::showOptions() {
    if (!FLogic) return;
    FFilling = true;
    const TRecordOptions& o = FLogic->Options();
    BTNLOOPRUN->setChecked(FLogic->LoopRun());
    BtnMacroLoop->setChecked(o.Loop);
    BoxMacroLoop->setValue(o.LoopCount);
    BtnAutoDelay->setChecked(o.AutoDelay);
    BtnCustomDelay->setChecked(o.CustomDelay);
    NumBoxDelay->setValue(o.CustomDelayValue);
    const bool idle = !Recording();
    BoxMacroLoop->setEnabled(idle && o.Loop);
    NumBoxDelay->setEnabled(idle && o.CustomDelay);
    FFilling = false;
}

void TFrmMacro::showActions() {
    // An open delay editor is closed first, since the rows beneath it are about to be replaced.
    hideDelayEdit();
    FFilling = true;
    FillActionListItems(ListBoxMacroKey, FLogic ? FLogic->Items() : std::vector<TActionItem>{});
    if (FLogic) {
        const int selected = FLogic->SelectedAction();
        // No row is selected while recording; OnEntry scrolls to the previewed row instead.
        if (!FLogic->Recording() && selected >= 0 && selected < ListBoxMacroKey->count())
            ListBoxMacroKey->setCurrentRow(selected);
    }
    FFilling = false;
    showTotals();
}

void TFrmMacro::showTotals() {
    LabelAllDelayTime->setText(QString::number(FLogic ? FLogic->TotalDelay() : 0));
    lableTotalActions->setText(QString::number(ListBoxMacroKey->count()));
    // Read out as caption, value and unit.
    LabelAllDelayTime->setAccessibleName(T("TOTAL ELAPSED TIME") + ' ' + LabelAllDelayTime->text() + ' ' + T("MS"));
    lableTotalActions->setAccessibleName(T("TOTAL ACTIONS") + ' ' + lableTotalActions->text() + ' ' + T("ENTRIES"));
    // The "actions full" note shows only while the logic reports the macro at its maximum.
    LayoutActionsFull->setVisible(FLogic && FLogic->ReachedMax());
}

void TFrmMacro::actionListSelectionChanged() {
    // Row changes made by showActions, or any during recording, are not passed on.
    if (FFilling || !FLogic || Recording()) return;
    FLogic->SelectAction(ListBoxMacroKey->currentRow());
}

void TFrmMacro::beginDelayEdit() {
    if (!FLogic || Recording()) return;
    QListWidgetItem* item = ListBoxMacroKey->currentItem();
    // Only delay rows can be edited in place.
    if (item == nullptr ||
        static_cast<TActionItemKind>(item->data(kActionKindRole).toInt()) != TActionItemKind::Delay)
        return;
    auto* delegate = static_cast<TActionItemDelegate*>(ListBoxMacroKey->itemDelegate());
    const QRect r = delegate->timeRect(ListBoxMacroKey->visualItemRect(item));
    // The spin box is laid over the row's ELAPSED TIME column, one pixel in from top and bottom.
    DelayEdit->setGeometry(r.adjusted(0, 1, -2, -1));
    // The flag is cleared while the start value is set, so that setValue does not count as an
    // edit.
    FDelayEditOpen = false;
    // The value comes from the macro, not from what the list shows of it.
    const int row = ListBoxMacroKey->row(item);
    const std::vector<TActionItem>& items = FLogic->Items();
    if (row < 0 || row >= static_cast<int>(items.size())) return;
    DelayEdit->setValue(items[static_cast<std::size_t>(row)].Delay);
    FDelayEditOpen = true;
    DelayEdit->show();
    DelayEdit->setFocus();
    DelayEdit->selectAll();
}

void TFrmMacro::applyDelayEdit(int value) {
    const int row = ListBoxMacroKey->currentRow();
    hideDelayEdit();
    // When SetDelay refuses, the list is not redrawn; the box is hidden in either case.
    if (!FLogic || !FLogic->SetDelay(row, value)) return;
    showActions();
    ListBoxMacroKey->setFocus();
}

void TFrmMacro::hideDelayEdit() {
    FDelayEditOpen = false;
    if (DelayEdit->isVisible()) DelayEdit->hide();
}

void TFrmMacro::newMacro() {
    if (!FLogic || Recording()) return;
    // A full set is refused before any name is asked for.
    if (FLogic->IsFull()) {
        ShowWarningDialog(T("Warning"), T("Too many macros to be create!"), {}, this);
        return;
    }
    const QString name = AskNewMacroName ? AskNewMacroName(this) : QString();
    const TNewMacroResult r = FLogic->NewMacro(toWide(name));
    // Only Created or Selected changes what the list shows; the unbound-button check runs whatever
    // the result.
    if (r == TNewMacroResult::Created || r == TNewMacroResult::Selected) fillMacroList();
    tellUnboundButtons();
}

// The logic's report of buttons that lost their macro is taken here and listed in a single
// warning; an empty report shows nothing.
void TFrmMacro::tellUnboundButtons() {
    const std::vector<TUnboundButton> lost = FLogic ? FLogic->TakeUnboundButtons() : std::vector<TUnboundButton>{};
    if (lost.empty()) return;
    ShowWarningDialog(T("Warning"), QString::fromStdString(UnboundButtonsMessage(lost)), {}, this);
}

void TFrmMacro::deleteMacro() {
    if (!FLogic || !FLogic->HasCurrentMacro() || Recording()) return;
    if (ShowWarningDialog(T("Delete this macro?"), T("Are you sure you want to delete this macro?"), {}, this) ==
        kDialogCancel)
        return;
    const QList<QListWidgetItem*> selected = ListBoxMacroList->selectedItems();
    // The selected row is deleted, falling back to the logic's current macro when nothing is
    // selected.
    const int row = selected.isEmpty() ? FLogic->CurrentMacro() : ListBoxMacroList->row(selected.first());
    FLogic->DeleteMacro(row);
    fillMacroList();
    tellUnboundButtons();
}

void TFrmMacro::actionTool(TActionTool tool) {
    if (!FLogic || Recording()) return;
    FLogic->ApplyTool(tool);
    showMacro();
}

void TFrmMacro::MouseEventMenuClick(int itemId) {
    if (!FLogic || Recording()) return;
    FLogic->InsertMouseClick(itemId);
    showMacro();
}

void TFrmMacro::setIdleControls(bool idle) {
    // While recording only the stop button responds.
    for (QWidget* w : std::initializer_list<QWidget*>{
             BSBTNNEWMACRO, BSBTNInsertAction, BtnToolDelete, BtnToolMoveUp, BtnToolMoveDown,
             BtnToolCopy, BtnToolCut, BtnToolPaste, bsbtnMouseEvent, BtnAutoDelay, BtnCustomDelay,
             BtnMacroLoop, BTNLOOPRUN, BtnMacroStart, ListBoxMacroKey, IMGMACROLISTSCROLLUP,
             IMGMACROLISTSCROLLDOWN})
        w->setEnabled(idle);
    // Delete also needs a current macro, and the macro list needs at least one entry, besides the
    // idle state.
    BSBTNDELETEMACRO->setEnabled(idle && FLogic && FLogic->HasCurrentMacro());
    ListBoxMacroList->setEnabled(idle && ListBoxMacroList->count() > 0);
    if (FLogic) {
        NumBoxDelay->setEnabled(idle && FLogic->Options().CustomDelay);
        BoxMacroLoop->setEnabled(idle && FLogic->Options().Loop);
    }
    // Start and stop both show as checked while recording and unchecked when idle.
    BtnMacroStop->setEnabled(!idle);
    BtnMacroStop->setChecked(!idle);
    BtnMacroStart->setChecked(!idle);
}

void TFrmMacro::BtnMacroStartStopClick(int tag) {
    if (tag == 1) {
        stopRecording();
        return;
    }
    if (!FLogic || !FLogic->StartRecording()) {
        BtnMacroStart->setChecked(false);  // nothing selected: the button springs back
        return;
    }
    beginRecording();
}

void TFrmMacro::recordAfter() {
    if (!FLogic || Recording()) return;
    if (!FLogic->StartRecordAfter()) {
        showTotals();  // shows "REACHED MAX" when the macro is full
        return;
    }
    beginRecording();
}

// The delay editor closes and the list is redrawn before the recorder starts, and the controls are
// locked afterwards, leaving focus on the stop button.
void TFrmMacro::beginRecording() {
    hideDelayEdit();
    showActions();
    FRecorder->Start();
    setIdleControls(false);
    BtnMacroStop->setFocus();
}

// Does nothing when idle, so close, OK and cancel can all call it. The recorder is stopped before
// the logic is told to finish, and then the idle controls and the macro are restored.
void TFrmMacro::stopRecording() {
    if (!Recording()) return;
    FRecorder->Stop();
    FLogic->FinishRecording();
    setIdleControls(true);
    showMacro();
}

void TFrmMacro::okClick() {
    stopRecording();
    if (FMacroSetClass != nullptr) {
        try {
            // With a binding attached, saving goes through its SaveTogether; otherwise the set
            // saves its own database file.
            if (TMacroBinding* binding = FLogic ? FLogic->Binding() : nullptr) binding->SaveTogether();
            else FMacroSetClass->SaveMacroSetDB();
        } catch (const std::exception& e) {
            // Nothing is lost: the edits stay in the database and the window stays open.
            ShowWarningDialog(T("Error"), QString::fromStdString(e.what()), {}, this);
            return;
        }
    }
    done(kDialogOK);
}

void TFrmMacro::cancelClick() {
    stopRecording();
    // Nothing to lose: no question.
    if (!MacrosChanged()) {
        done(kDialogCancel);
        return;
    }
    // With changes present, the window closes only when the warning is answered with OK.
    if (ShowWarningDialog(T("Warning"), T("Do you want to leave macro manager without saving?"), {}, this) ==
        kDialogOK)
        done(kDialogCancel);
}

void TFrmMacro::reject() {
    // Escape and the window manager's close: as the close button.
    if (Recording()) stopRecording();
    done(kDialogCancel);
}

void TFrmMacro::done(int result) {
    // Each close path here ends in done, so FNeedUpdate records whether the macro list differs
    // from the baseline; OpenMacroManager passes it to its callback.
    FNeedUpdate = MacrosChanged();
    QDialog::done(result);
}

bool TFrmMacro::MacrosChanged() const {
    if (FMacroSetClass == nullptr) return false;
    const std::vector<TMACROKEYINFO>& now = FMacroSetClass->CurrentMacroKeyInfoList();
    // The lists differ when their lengths differ or when any record differs in its raw bytes,
    // padding included.
    return now.size() != FOpenedWith.size() ||
           !std::equal(now.begin(), now.end(), FOpenedWith.begin(),
                       [](const auto& a, const auto& b) { return std::memcmp(&a, &b, sizeof a) == 0; });
}

void TFrmMacro::scrollMacroList(int direction) {
    QScrollBar* bar = ListBoxMacroList->verticalScrollBar();
    // direction is -1 for up and 1 for down, moving the bar one step per click.
    bar->setValue(bar->value() + direction);  // scrolling is per item
}

void TFrmMacro::MacroListMenuClick(int itemId) {
    if (!FLogic || Recording()) return;
    const int row = ListBoxMacroList->currentRow();
    if (row < 0) return;
    // Menu ids are 1 rename, 2 move up and 3 move down; the row is selected in the logic before a
    // move, and any other id is ignored.
    switch (itemId) {
    case 1:
        beginRename();
        break;
    case 2:
        FLogic->SelectMacro(row);
        FLogic->MoveMacroUp(row);
        fillMacroList();
        tellUnboundButtons();
        break;
    case 3:
        FLogic->SelectMacro(row);
        FLogic->MoveMacroDown(row);
        fillMacroList();
        tellUnboundButtons();
        break;
    default:
        break;
    }
}

void TFrmMacro::beginRename() {
    // When Begin refuses, the name box stays read-only.
    if (!FLogic || !FRename.Begin(*FLogic)) return;
    TextBoxSelectedMacroName->setReadOnly(false);
    TextBoxSelectedMacroName->setFocus();
    TextBoxSelectedMacroName->selectAll();
}

void TFrmMacro::endRename(bool apply) {
    if (!FLogic || !FRename.Editing()) return;
    if (!apply) {
        FRename.Cancel();
        renameEnded();
        return;
    }
    // Commit checks the typed name; a non-empty refusal text means nothing was stored, and the box
    // stays editable with its text selected.
    const TRenameOutcome outcome = FRename.Commit(*FLogic, toWide(TextBoxSelectedMacroName->text()));
    const std::string refusal = TMacroRename::RefusalText(outcome);
    if (!refusal.empty()) {
        // The message takes the focus; the edit goes on behind it.
        FRename.RefusalShown();
        ShowWarningDialog(T("Warning"), T(refusal.c_str()), {}, this);
        FRename.RefusalClosed();
        TextBoxSelectedMacroName->setFocus();
        TextBoxSelectedMacroName->selectAll();
        return;
    }
    renameEnded();
    tellUnboundButtons();
}

void TFrmMacro::renameEnded() {
    TextBoxSelectedMacroName->setReadOnly(true);
    fillMacroList();
}

bool TFrmMacro::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // A delay editor that loses focus closes without applying, and the event still passes on.
    if (watched == DelayEdit && type == QEvent::FocusOut && FDelayEditOpen) {
        // Losing the focus hides the box without applying.
        hideDelayEdit();
        return false;
    }
    if (watched == TextBoxSelectedMacroName && FRename.Editing()) {
        // Escape cancels the rename and is consumed, so it does not also reach the dialog and
        // close it.
        if (type == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            endRename(false);
            return true;
        }
        // Leaving the box ends the rename only when FocusLost says so.
        if (type == QEvent::FocusOut && FRename.FocusLost()) renameEnded();
        return false;
    }
    return QDialog::eventFilter(watched, event);
}

TFrmMacro* OpenMacroManager(TuiMacroSetClass& macroSet, const QString& macroName, QWidget* parent,
                            TMacroBinding* binding, TMacroManagerDone done) {
    // The form is created on the heap and deletes itself through deleteLater once finished; open()
    // shows it window-modal and returns at once, so the result comes only through the finished
    // handler.
    auto* form = new TFrmMacro(parent);
    form->FCreateByOther = true;
    form->AttachMacroSet(macroSet, binding);
    form->SelectMacroByName(macroName);
    QObject::connect(form, &QDialog::finished, form, [form, macroName, done = std::move(done)](int result) {
        TMacroManagerOutcome out{result, macroName, form->FNeedUpdate};
        // On OK the callback gets the macro selected at close; otherwise it gets the name passed
        // in.
        if (result == kDialogOK) out.MacroName = form->CurrentMacroName();
        form->deleteLater();
        if (done) done(out);
    });
    form->open();
    return form;
}

}  // namespace orn::ui
