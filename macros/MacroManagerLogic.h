// What the macro manager window does, without its pixels: the macro list of the current set, the
// action items it shows, the option buttons, the action tools, mouse click insertion, recording
// with its live preview, and the 59-action limit of the device image.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "common/input/HookTypes.h"
#include "macros/MacroBinding.h"
#include "macros/MacroRecordConversion.h"
#include "macros/uiMacroSetClass.h"

namespace orn {

enum class TActionItemKind { Delay, KeyDown, KeyUp, MouseDown, MouseUp };

// One row of the action list: a delay (its milliseconds) or a key / button with its name.
struct TActionItem {
    TActionItemKind Kind = TActionItemKind::Delay;
    std::string Name;  // key name, or the untranslated button name
    int Delay = 0;
    bool Preview = false;  // shown by a running recording, not yet in the macro
};

enum class TActionTool { Delete, MoveUp, MoveDown, Copy, Cut, Paste };
enum class TRecordMode { Replace, InsertAfter };
enum class TNewMacroResult { Full, EmptyName, Selected, Created };

class TMacroManagerLogic {
public:
    // Actions the device image holds for one macro.
    static constexpr int kMaxActions = 59;
    // A pause this long or longer shows no delay item in the preview.
    static constexpr int kPreviewDelayLimitMs = 10000;
    static constexpr int kMaxMacroNameLength = 50;

    explicit TMacroManagerLogic(TuiMacroSetClass& macroSet);

    TuiMacroSetClass& MacroSet() { return FMacroSetClass; }
    // The profiles' buttons follow every change of the macro list from here on (none: the
    // buttons are not this window's business, as in the tests of the window alone).
    void AttachBinding(TMacroBinding* binding) { FBinding = binding; }
    TMacroBinding* Binding() const { return FBinding; }
    // Buttons that lost their macro since the last call, for one message.
    std::vector<TUnboundButton> TakeUnboundButtons() { return std::exchange(FUnbound, {}); }

    // --- the macro list ---
    std::vector<std::u16string> MacroNames() const;
    std::vector<bool> ErrorMarks() const;
    int CurrentMacro() const;
    bool HasCurrentMacro() const { return CurrentMacro() >= 0; }
    std::u16string CurrentMacroName() const;
    bool IsFull() const { return FMacroSetClass.CurrentMacroClass().IsFull(); }
    // Makes the macro current and shows it (options and action items).
    void SelectMacro(int index);
    // True when a macro of exactly that name exists and became current.
    bool SelectMacroByName(std::u16string_view name);
    TNewMacroResult NewMacro(std::u16string name);
    void DeleteMacro(int index);
    // False without a change for an empty name, one longer than 50 characters or one another
    // macro of the set carries.
    bool RenameMacro(int index, const std::u16string& name);
    void MoveMacroUp(int index);
    void MoveMacroDown(int index);

    // --- the actions of the current macro ---
    const std::vector<TActionItem>& Items() const { return FItems; }
    int ActionCount() const;  // actions of the current macro
    int SelectedAction() const;
    void SelectAction(int index);
    std::uint32_t TotalDelay() const;
    bool ReachedMax() const { return FReachedMax; }
    // Delay editing in place; the value is limited to 1..65535. False when index is no delay.
    bool SetDelay(int index, int value);
    // False, without a change, when the tool is refused (PASTE into a macro of 59 actions shows
    // "REACHED MAX") or there is nothing to act on.
    bool ApplyTool(TActionTool tool);
    // A "MOUSE ACTION..." item (1 left, 2 right, 3 middle). False when it would pass 59 actions.
    bool InsertMouseClick(int menuItemId);

    // --- the option buttons ---
    const TRecordOptions& Options() const { return FOptions; }
    bool LoopRun() const { return FLoopRun; }
    void SetAutoDelay(bool pressed);
    void SetCustomDelay(bool pressed);
    void SetCustomDelayValue(int value);
    void SetLoop(bool pressed);
    void SetLoopRun(bool pressed);
    void SetLoopCount(int value);

    // --- recording ---
    bool Recording() const { return FRecording; }
    TRecordMode RecordMode() const { return FRecordMode; }
    // False (nothing starts) without a current macro.
    bool StartRecording();
    // False without a current macro, and with "REACHED MAX" shown when it already holds 59.
    bool StartRecordAfter();
    // A key entry reported by the hook while recording; returns the position of the key item
    // added, or -1 when none was (the list is at 59 and "REACHED MAX" shows).
    int PreviewEntry(int state, int virtualKey, int extended, int totalTime);
    // The hook's recorded list at the stop: built into the current macro.
    void ConvertRecording(const TMacroKeyList& list);
    void ConvertRecording(const std::vector<TMACROKEYHOOK>& entries);
    // Ends a recording: the flag cleared, the preview positions reset, the macro shown again.
    void FinishRecording();

    // Rebuilds the items and the option state from the current macro.
    void ShowMacro();

private:
    TuiActionsClass* editor() const;
    void fold();
    // Error check and removal, folding in and showing again, keeping the selected action.
    void afterEdit();
    void storeLoop();
    void buildItems();
    void insertPreview(const TActionItem& item);
    void rebound(const TRebindResult& r);
    void rebind();

    TuiMacroSetClass& FMacroSetClass;
    TMacroBinding* FBinding = nullptr;
    std::vector<TUnboundButton> FUnbound;
    std::vector<TActionItem> FItems;
    TRecordOptions FOptions;
    bool FLoopRun = false;
    bool FReachedMax = false;
    bool FRecording = false;
    TRecordMode FRecordMode = TRecordMode::Replace;
    int FReplacePreviewPos = 0;
    int FInsertPreviewPos = 0;
};

// The item of one action; false for kinds the list does not show.
bool ActionItemOf(const TMACROKEY& action, TActionItem& item);

}  // namespace orn
