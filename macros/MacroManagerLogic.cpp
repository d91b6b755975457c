/*
 * Drives the macro manager through a TuiMacroSetClass. It reaches the current set's macro list
 * through CurrentMacroClass and the current macro's action editor through CurrentMacroAction.
 * Edits go to the editor, fold() writes them back into the list, and buildItems() rebuilds FItems
 * for display. Changes to the macro list call rebind(), and the buttons each rebind disables pile
 * up in FUnbound until TakeUnboundButtons. Recording runs StartRecording or StartRecordAfter, then
 * PreviewEntry calls that add preview items, then ConvertRecording to build the macro, then
 * FinishRecording. FReachedMax is cleared at the start of most operations and set only where the
 * 59-action limit refuses one.
 */
#include "macros/MacroManagerLogic.h"

#include <algorithm>

#include "common/records/KeyCode.h"
#include "common/records/WideText.h"

namespace orn {

// Any nKeyState other than 1 counts as an up. Mouse names use MouseKeyValue with extended 0.
bool ActionItemOf(const TMACROKEY& a, TActionItem& item) {
    switch (a.nKeyType) {
    case kActionDelay:
        item = {TActionItemKind::Delay, {}, actionValue(a), false};
        return true;
    case kActionKey:
        item = {a.nKeyState == 1 ? TActionItemKind::KeyDown : TActionItemKind::KeyUp,
                GetKeyDescription(a.nKeyValue, a.nKeyExtended), 0, false};
        return true;
    case kActionMouseButton:
        item = {a.nKeyState == 1 ? TActionItemKind::MouseDown : TActionItemKind::MouseUp,
                GetKeyDescription(a.MouseKeyValue, 0), 0, false};
        return true;
    default:
        return false;
    }
}

// Options and items match the macro current in the set from construction on.
TMacroManagerLogic::TMacroManagerLogic(TuiMacroSetClass& macroSet) : FMacroSetClass(macroSet) {
    ShowMacro();
}

// Null without a current macro; each caller checks before using it.
TuiActionsClass* TMacroManagerLogic::editor() const {
    if (!HasCurrentMacro()) return nullptr;
    return FMacroSetClass.CurrentMacroClass().CurrentMacroAction();
}

// Copies the editor's working macro back into the current list's record, so the list and its names
// see the edit.
void TMacroManagerLogic::fold() { FMacroSetClass.SaveBackCurrentMacroClassDataToCurrentMacroList(); }

void TMacroManagerLogic::rebound(const TRebindResult& r) {
    // Appends rather than replaces, so several list changes before TakeUnboundButtons are all
    // reported.
    FUnbound.insert(FUnbound.end(), r.Disabled.begin(), r.Disabled.end());
}

void TMacroManagerLogic::rebind() {
    if (FBinding) rebound(FBinding->Rebind());
}

std::vector<std::u16string> TMacroManagerLogic::MacroNames() const {
    std::vector<std::u16string> names;
    for (const TMACROKEYINFO& m : FMacroSetClass.CurrentMacroClass().MacroKeyInfoList())
        names.push_back(wideText(m.szMacroName));
    return names;
}

std::vector<bool> TMacroManagerLogic::ErrorMarks() const {
    std::vector<bool> marks;
    for (const TMACROKEYINFO& m : FMacroSetClass.CurrentMacroClass().MacroKeyInfoList())
        marks.push_back(m.HaveErrors >= 1);
    return marks;
}

// -1 also covers an empty list or a stale index past its end.
int TMacroManagerLogic::CurrentMacro() const {
    const TuiMacroClass& list = FMacroSetClass.CurrentMacroClass();
    const int i = list.MacroListIndex();
    return i >= 0 && i < list.MacroListCount() ? i : -1;
}

std::u16string TMacroManagerLogic::CurrentMacroName() const {
    if (!HasCurrentMacro()) return {};
    return wideText(FMacroSetClass.CurrentMacroClass().GetCurrentMacroKeyItem().szMacroName);
}

void TMacroManagerLogic::SelectMacro(int index) {
    TuiMacroClass& list = FMacroSetClass.CurrentMacroClass();
    // Out-of-range indexes are ignored, leaving the selection and FReachedMax as they were.
    if (index < 0 || index >= list.MacroListCount()) return;
    list.SetMacroListIndex(index);
    FReachedMax = false;
    ShowMacro();
}

bool TMacroManagerLogic::SelectMacroByName(std::u16string_view name) {
    const int i = FMacroSetClass.CurrentMacroClass().IndexOfMacroName(name);
    if (i < 0) return false;
    SelectMacro(i);
    return true;
}

TNewMacroResult TMacroManagerLogic::NewMacro(std::u16string name) {
    // The full check comes first, so with a full list even an existing name gives Full instead of
    // selecting it.
    if (IsFull()) return TNewMacroResult::Full;
    // The name is cut to 50 characters before the empty check and the lookup. A 60-character name
    // whose first 50 match an existing macro therefore selects that macro.
    if (name.size() > kMaxMacroNameLength) name.resize(kMaxMacroNameLength);
    if (name.empty()) return TNewMacroResult::EmptyName;
    if (SelectMacroByName(name)) return TNewMacroResult::Selected;
    FMacroSetClass.CreateNewMacro(name);
    rebind();
    FReachedMax = false;
    ShowMacro();
    return TNewMacroResult::Created;
}

void TMacroManagerLogic::DeleteMacro(int index) {
    // The name is taken before deleting, because the set deletes by name.
    const std::vector<std::u16string> names = MacroNames();
    if (index < 0 || index >= static_cast<int>(names.size())) return;
    FMacroSetClass.DeleteMacro(std::u16string_view(names[static_cast<std::size_t>(index)]));
    rebind();
    TuiMacroClass& list = FMacroSetClass.CurrentMacroClass();
    // The list keeps its index; the editor must follow the macro now at that position.
    if (!list.IsEmpty()) list.SetMacroListIndex(CurrentMacro());
    FReachedMax = false;
    ShowMacro();
}

bool TMacroManagerLogic::RenameMacro(int index, const std::u16string& name) {
    const std::vector<std::u16string> names = MacroNames();
    if (index < 0 || index >= static_cast<int>(names.size())) return false;
    if (name.empty() || name.size() > kMaxMacroNameLength) return false;
    const std::u16string& old = names[static_cast<std::size_t>(index)];
    // Renaming to the current name succeeds without touching the set or the buttons.
    if (name == old) return true;
    if (!FMacroSetClass.ReNameMacro(old, name)) return false;
    // The buttons take the name as the record holds it.
    if (FBinding) rebound(FBinding->MacroRenamed(old, MacroNames()[static_cast<std::size_t>(index)]));
    ShowMacro();
    return true;
}

void TMacroManagerLogic::MoveMacroUp(int index) {
    // The index goes to the list unchecked. fold and rebind follow because the order of macros
    // changed.
    FMacroSetClass.CurrentMacroClass().MoveUpMacro(index);
    fold();
    rebind();
    ShowMacro();
}

void TMacroManagerLogic::MoveMacroDown(int index) {
    FMacroSetClass.CurrentMacroClass().MoveDownMacro(index);
    fold();
    rebind();
    ShowMacro();
}

int TMacroManagerLogic::ActionCount() const {
    const TuiActionsClass* e = editor();
    return e ? e->GetCount() : 0;
}

int TMacroManagerLogic::SelectedAction() const {
    const TuiActionsClass* e = editor();
    return e ? e->ActionIndex() : -1;
}

void TMacroManagerLogic::SelectAction(int index) {
    if (TuiActionsClass* e = editor()) e->SetActionIndex(index);
    // The insert position is kept even without an editor.
    FInsertPreviewPos = index;
}

std::uint32_t TMacroManagerLogic::TotalDelay() const {
    const TuiActionsClass* e = editor();
    return e ? e->TotalDelay() : 0;
}

bool TMacroManagerLogic::SetDelay(int index, int value) {
    TuiActionsClass* e = editor();
    if (e == nullptr || index < 0 || index >= e->GetCount() ||
        e->Actions()[static_cast<std::size_t>(index)].nKeyType != kActionDelay)
        return false;
    e->SetActionIndex(index);
    // Out-of-range values are clamped rather than refused: 0 becomes 1 and 70000 becomes 65535.
    e->SetDelayValue(index, std::clamp(value, 1, 65535));
    fold();
    buildItems();
    return true;
}

void TMacroManagerLogic::afterEdit() {
    TuiActionsClass* e = editor();
    if (e == nullptr) return;
    // The selection is remembered because error removal can change the action list. It is restored
    // only while still within the new count.
    const int selected = e->ActionIndex();
    e->CheckErrors();
    e->RemoveErrors();
    // The editor is looked up again after removal before the old selection is put back.
    e = editor();
    if (e != nullptr && selected >= 0 && selected < e->GetCount()) e->SetActionIndex(selected);
    fold();
    buildItems();
}

bool TMacroManagerLogic::ApplyTool(TActionTool tool) {
    TuiActionsClass* e = editor();
    if (e == nullptr) return false;
    FReachedMax = false;
    const int i = e->ActionIndex();
    switch (tool) {
    // Each tool acts on the selected action index.
    case TActionTool::Delete: e->DeleteAction(i); break;
    case TActionTool::MoveUp: e->MoveUpAction(i); break;
    case TActionTool::MoveDown: e->MoveDownAction(i); break;
    case TActionTool::Copy: e->CopyAction(i); break;
    case TActionTool::Cut: e->CutAction(i); break;
    case TActionTool::Paste:
        if (!e->HasClipboard()) return false;
        // The device image holds 59 actions: a paste past them is refused, clipboard kept.
        if (e->GetCount() >= kMaxActions) {
            FReachedMax = true;
            return false;
        }
        e->PasteAction(i);
        break;
    }
    afterEdit();
    return true;
}

bool TMacroManagerLogic::InsertMouseClick(int menuItemId) {
    TuiActionsClass* e = editor();
    // Menu items other than 1 to 3 map to 0 and are refused.
    const int code = MouseActionButtonCode(menuItemId);
    if (e == nullptr || code == 0) return false;
    const std::vector<TMACROKEY> actions = MouseClickActions(code, FOptions.AutoDelay);
    FReachedMax = false;
    // The whole click is checked at once. At 57 actions, the three actions with auto delay would
    // make 60 and are refused, while the two without delay make 59 and go in.
    if (e->GetCount() + static_cast<int>(actions.size()) > kMaxActions) {
        FReachedMax = true;
        return false;
    }
    // The first action goes at 0 in an empty macro, otherwise after the selected one. Each later
    // one goes after the one just inserted, keeping the order down, delay, up.
    int at = e->IsEmpty() ? 0 : e->ActionIndex();
    for (const TMACROKEY& a : actions) {
        e->InsertActionAfter(a, at);
        at = e->ActionIndex();  // the action just inserted
    }
    afterEdit();
    return true;
}

void TMacroManagerLogic::SetAutoDelay(bool pressed) {
    FOptions.AutoDelay = pressed;
    // Releasing auto delay also releases custom delay; the macro stores only 1 or 0.
    if (!pressed) FOptions.CustomDelay = false;
    if (!HasCurrentMacro()) return;
    FMacroSetClass.CurrentMacroClass().SetMacroAutoDelay(CurrentMacro(), pressed ? 1 : 0);
    fold();
}

void TMacroManagerLogic::SetCustomDelay(bool pressed) {
    FOptions.CustomDelay = pressed;
    // Custom delay is kept only in the options. It is stored nowhere in the macro until a
    // recording is converted.
    if (pressed) FOptions.AutoDelay = true;  // shown pressed; the macro keeps its value
}

void TMacroManagerLogic::SetCustomDelayValue(int value) {
    FOptions.CustomDelayValue = std::clamp(value, 1, 65535);
}

void TMacroManagerLogic::storeLoop() {
    if (!HasCurrentMacro()) return;
    // The loop count is stored as 0 when Loop is off.
    FMacroSetClass.CurrentMacroClass().SetMacroLoopValue(
        CurrentMacro(), FLoopRun ? 1 : 0, FOptions.Loop ? FOptions.LoopCount : 0);
    fold();
    buildItems();
}

void TMacroManagerLogic::SetLoop(bool pressed) {
    FOptions.Loop = pressed;
    // Loop and loop-run exclude each other, and pressing or releasing either resets the count to
    // 1.
    if (pressed) FLoopRun = false;
    FOptions.LoopCount = 1;
    storeLoop();
}

void TMacroManagerLogic::SetLoopRun(bool pressed) {
    FLoopRun = pressed;
    if (pressed) FOptions.Loop = false;
    FOptions.LoopCount = 1;
    storeLoop();
}

void TMacroManagerLogic::SetLoopCount(int value) {
    // Clamped to 1..255; for example 300 becomes 255.
    FOptions.LoopCount = std::clamp(value, 1, 255);
    storeLoop();
}

bool TMacroManagerLogic::StartRecording() {
    if (!HasCurrentMacro() || FRecording) return false;
    FReachedMax = false;
    FRecordMode = TRecordMode::Replace;
    // The preview starts empty because Replace mode shows only the new recording.
    FItems.clear();
    FReplacePreviewPos = 0;
    FRecording = true;
    return true;
}

bool TMacroManagerLogic::StartRecordAfter() {
    if (!HasCurrentMacro() || FRecording) return false;
    if (ActionCount() >= kMaxActions) {
        FReachedMax = true;
        return false;
    }
    FReachedMax = false;
    FRecordMode = TRecordMode::InsertAfter;
    // Both preview positions start at the selected action. With none selected that is -1, so the
    // first item lands at 0.
    FReplacePreviewPos = FInsertPreviewPos = SelectedAction();
    FRecording = true;
    return true;
}

// In Replace mode the item goes at pos and pos moves one past it. In InsertAfter mode it goes
// after pos and pos then points at it. For example, InsertAfter from pos 2 inserts at 3 and leaves
// pos 3, so the next item goes at 4. The clamp keeps the position within the list.
void TMacroManagerLogic::insertPreview(const TActionItem& item) {
    int& pos = FRecordMode == TRecordMode::Replace ? FReplacePreviewPos : FInsertPreviewPos;
    int at = FRecordMode == TRecordMode::Replace ? pos : pos + 1;
    at = std::clamp(at, 0, static_cast<int>(FItems.size()));
    FItems.insert(FItems.begin() + at, item);
    pos = FRecordMode == TRecordMode::Replace ? at + 1 : at;
}

int TMacroManagerLogic::PreviewEntry(int state, int virtualKey, int extended, int totalTime) {
    if (!FRecording) return -1;
    FReachedMax = false;
    if (static_cast<int>(FItems.size()) >= kMaxActions) {
        FReachedMax = true;
        return -1;
    }
    // A delay item precedes a key only if something is already listed and the pause is under 10000
    // ms. The pause must also be positive, unless custom delay stands in for it.
    if (FOptions.AutoDelay && !FItems.empty() && totalTime < kPreviewDelayLimitMs &&
        (totalTime > 0 || FOptions.CustomDelay)) {
        TActionItem d;
        d.Kind = TActionItemKind::Delay;
        d.Delay = FOptions.CustomDelay ? FOptions.CustomDelayValue : totalTime;
        d.Preview = true;
        insertPreview(d);
    }
    TActionItem k;
    k.Kind = state == 1 ? TActionItemKind::KeyDown : TActionItemKind::KeyUp;
    k.Name = GetKeyDescription(virtualKey, extended);
    k.Preview = true;
    insertPreview(k);
    // The index of the key item just added, not of a delay before it.
    return FRecordMode == TRecordMode::Replace ? FReplacePreviewPos - 1 : FInsertPreviewPos;
}

void TMacroManagerLogic::ConvertRecording(const TMacroKeyList& list) {
    ConvertRecording(RecordedEntries(list));
}

void TMacroManagerLogic::ConvertRecording(const std::vector<TMACROKEYHOOK>& entries) {
    TuiActionsClass* e = editor();
    if (e == nullptr) return;
    TuiMacroClass& list = FMacroSetClass.CurrentMacroClass();
    const TMACROKEYINFO current = list.GetCurrentMacroKeyItem();
    if (FRecordMode == TRecordMode::Replace) {
        // Replace mode rebuilds the whole macro, up to 59 actions, from the current record and the
        // recording.
        e->SetMacroKeyInfo(ConvertRecordedList(current, entries, FOptions, kMaxActions));
    } else {
        // Only the free room up to 59 is filled: RECORD AFTER never passes the device's limit.
        const int room = std::max(0, kMaxActions - e->GetCount());
        const TMACROKEYINFO rec = ConvertRecordedList(current, entries, FOptions, room);
        // The converted actions go in after the selected action.
        list.InsertMacroAfter(rec, e->ActionIndex());
    }
    afterEdit();
}

void TMacroManagerLogic::FinishRecording() {
    FRecording = false;
    FReplacePreviewPos = FInsertPreviewPos = 0;
    // Rebuilding from the macro drops all preview items.
    buildItems();
}

void TMacroManagerLogic::buildItems() {
    FItems.clear();
    const TuiActionsClass* e = editor();
    if (e == nullptr) return;
    for (const TMACROKEY& a : e->Actions()) {
        TActionItem item;
        // Kinds that ActionItemOf rejects are skipped, so an item's index matches its action's
        // index only when no such kinds come before it.
        if (ActionItemOf(a, item)) FItems.push_back(item);
    }
}

void TMacroManagerLogic::ShowMacro() {
    // Without a current macro the options stay as they were; only the items are cleared.
    if (HasCurrentMacro()) {
        const TMACROKEYINFO m = FMacroSetClass.CurrentMacroClass().GetCurrentMacroKeyItem();
        // Loop-run takes precedence over a stored loop count. A stored count above 255 shows as
        // 255.
        FLoopRun = m.nLoopRunWhenPressed != 0;
        if (FLoopRun) {
            FOptions.Loop = false;
            FOptions.LoopCount = 1;
        } else {
            FOptions.Loop = m.nLoopCount != 0;
            FOptions.LoopCount = m.nLoopCount != 0 ? std::min<int>(m.nLoopCount, 255) : 1;
        }
        // Auto delay counts as on only when the stored flag is exactly 1.
        FOptions.AutoDelay = m.nAutoAddDelay == 1;
        if (!FOptions.AutoDelay) FOptions.CustomDelay = false;
    }
    buildItems();
}

}  // namespace orn
