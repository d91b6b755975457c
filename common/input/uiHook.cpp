// TuiHook: lifetime, the hook operations and the idle worker.
#include "common/input/uiHook.h"

namespace orn {

const TMouseButtonString kMouseButtonStrings[7] = {
    {LCLICK, "Mouse Click"},
    {RCLICK, "Mouse Right Click"},
    {MCLICK, "Mouse Middle Click"},
    {XCLICK4, "Backward(Mouse) "},
    {XCLICK5, "Forward(Mouse)"},
    {WHEELUP, "Wheel up(Mouse)"},
    {WHEELDOWN, "Wheel Down(Mouse)"},
};

std::string MouseButtonDescription(TMouseButtons button) {
    for (const TMouseButtonString& s : kMouseButtonStrings)
        if (s.MouseButton == button) return s.ButtonDescription;
    return {};
}

TuiHook::TuiHook(TEventLoopLink& loop, void* AOwner) : FLoop(loop), FOwner(AOwner) {
    FLib = HookLibrary::Acquire(&FHookState);
    FDLLLoaded = FLib != nullptr;
    FIdThreadComponentDataEvent = std::thread([this] { workerLoop(); });
}

TuiHook::~TuiHook() {
    *FAlive = false;
    // A hook left installed would call into a destroyed component.
    if (FKeyboardHooked) removeKeyboard();
    if (FMouseHooked) removeMouse();
    if (FLib != nullptr) HookLibrary::Release();
    FLib = nullptr;
    {
        std::lock_guard lock(FEventMutex);
        FGlobalEvent = true;
    }
    FEventSignal.notify_all();
    FIdThreadComponentDataEvent.join();
}

void TuiHook::updateWatch() {
    const bool want = FKeyboardHooked || FMouseHooked;
    if (want && !FWatching) HookLibrary::WatchEvents(FLoop);
    else if (!want && FWatching) HookLibrary::UnwatchEvents(FLoop);
    FWatching = want;
}

// One keyboard and one mouse callback per process: each start replaces the one of its kind.
void TuiHook::installKeyboard(KeytapCallback cb, bool mayBlock) {
    FLib->DisableKeyboardHook();
    FKeyboardHooked = FLib->EnableKeyboardHook(cb, this, mayBlock ? 0 : KEYTAP_OBSERVE_ONLY) != 0;
    updateWatch();
}

void TuiHook::installMouse(KeytapCallback cb) {
    FLib->DisableMouseHook();
    // Mouse events are observed only; the library never swallows them.
    FMouseHooked = FLib->EnableMouseHook(cb, this, KEYTAP_OBSERVE_ONLY) != 0;
    updateWatch();
}

void TuiHook::removeKeyboard() {
    FLib->DisableKeyboardHook();
    FKeyboardHooked = false;
    updateWatch();
}

void TuiHook::removeMouse() {
    FLib->DisableMouseHook();
    FMouseHooked = false;
    updateWatch();
}

// Single-key capture shows keys without taking them from the desktop.
void TuiHook::RecordKeyboardSingleKey() {
    FKeyboardMode = &TuiHook::SingleKeyProc;
    if (FDLLLoaded) installKeyboard(&TuiHook::SingleKeyProc, false);
}

void TuiHook::StopRecordKeyboardSingleKey() {
    FKeyboardMode = nullptr;
    if (FDLLLoaded) removeKeyboard();
}

void TuiHook::RecordKeyboardComboKey() {
    FKeyboardMode = &TuiHook::ComboKeyProc;
    FLastTimeKeyboardCombo = 0;
    if (!FDLLLoaded) return;
    installKeyboard(&TuiHook::ComboKeyProc, true);
}

void TuiHook::StopRecordKeyboardComboKey() {
    FKeyboardMode = nullptr;
    FLastTimeKeyboardCombo = 0;
    if (!FDLLLoaded) return;
    removeKeyboard();
}

// A recording starts afresh also without the library: the owner's window may feed it.
void TuiHook::RecordKeyboardMacroKey() {
    FKeyboardMode = &TuiHook::MacroKeyProc;
    FMacroKeyList.Clear();
    if (!FDLLLoaded) return;
    installKeyboard(&TuiHook::MacroKeyProc, true);
}

void TuiHook::RecordKeyboardMacroKeyEx() {
    FKeyboardMode = &TuiHook::MacroKeyExProc;
    FLastMacroKey = TKBDLLHOOKSTRUCT{};
    FTotalMacroTime = 0;
    FAllKeyState.fill(false);
    FMacroKeyList.Clear();
    if (!FDLLLoaded) return;
    installKeyboard(&TuiHook::MacroKeyExProc, true);
}

void TuiHook::StopRecordKeyboardMacroKey() {
    const bool recording = FKeyboardMode == &TuiHook::MacroKeyExProc || FKeyboardMode == &TuiHook::MacroKeyProc;
    FKeyboardMode = nullptr;
    // Without the library a recording the window fed is still handed over.
    if (!FDLLLoaded && !recording) return;
    if (FDLLLoaded) removeKeyboard();
    if (OnStopRecordKeyboardMacroKey) OnStopRecordKeyboardMacroKey(FMacroKeyList);
    FMacroKeyList.Clear();
}

void TuiHook::RecordMouseMacro() {
    if (!FDLLLoaded) return;
    FMouseMacroKeyList.Clear();
    installMouse(&TuiHook::MouseMacroProc);
    FLastTimeMouseMacro = 0;
}

void TuiHook::StopRecordMouseMacro() {
    if (!FDLLLoaded) return;
    removeMouse();
    if (OnStopRecordMouseMacroKey) OnStopRecordMouseMacroKey(FMouseMacroKeyList);
}

// Notification swallows only through the all-key handler or a blocking detail object; without
// them at the start the keyboards stay ungrabbed.
void TuiHook::StartHookKeyboard() {
    FKeyboardMode = &TuiHook::HookKeyboardProc;
    if (!FDLLLoaded) return;
    bool mayBlock = static_cast<bool>(OnHookKeyboardAllKey);
    for (const auto& item : FKeyboardHookObjectList) mayBlock = mayBlock || item.Object->Detail.block == 1;
    installKeyboard(&TuiHook::HookKeyboardProc, mayBlock);
}

void TuiHook::StopHookKeyboard() {
    FKeyboardMode = nullptr;
    if (FDLLLoaded) removeKeyboard();
}

void TuiHook::StartHookMouse() {
    if (FDLLLoaded) installMouse(&TuiHook::HookMouseProc);
}

void TuiHook::StopHookMouse() {
    if (FDLLLoaded) removeMouse();
}

void TuiHook::AddKeyboardHookObject(std::unique_ptr<TKeyBoardHookDetailObject> AObject) {
    if (!AObject) return;
    std::string text = std::to_string(AObject->Detail.KeyboardVKKey);
    FKeyboardHookObjectList.Add(std::move(text), std::move(AObject));
}

void TuiHook::AddMouseHookObject(std::unique_ptr<TMouseHookDetailObject> AObject) {
    if (!AObject) return;
    std::string text = std::to_string(static_cast<int>(AObject->Detail.MouseButton));
    FMouseHookObjectList.Add(std::move(text), std::move(AObject));
}

void TuiHook::RemoveAllKeyboardHookObject() { FKeyboardHookObjectList.Clear(); }
void TuiHook::RemoveAllMouseHookObject() { FMouseHookObjectList.Clear(); }

void TuiHook::QueueRecordData(const TMACROKEYHOOK& entry) {
    {
        std::lock_guard lock(FRecordDataLock);
        FRecordDataToProcessList.push_back(TRecordData{1, entry, {}});
    }
    {
        std::lock_guard lock(FEventMutex);
        FGlobalDataEvent = true;
    }
    FEventSignal.notify_all();
}

void TuiHook::QueueRecordData(const TMOUSEMACROKEY& entry) {
    {
        std::lock_guard lock(FRecordDataLock);
        FRecordDataToProcessList.push_back(TRecordData{0, {}, entry});
    }
    {
        std::lock_guard lock(FEventMutex);
        FGlobalDataEvent = true;
    }
    FEventSignal.notify_all();
}

void TuiHook::ProcessDataEvent() {
    std::vector<TRecordData> records;
    {
        std::lock_guard lock(FRecordDataLock);
        records.swap(FRecordDataToProcessList);
    }
    for (const TRecordData& r : records) {
        if (r.Kind == 1) {
            const TMACROKEYHOOK& k = r.Key;
            if (OnRecordKeyboardMacroKey)
                OnRecordKeyboardMacroKey(k.nKeyType, k.nKeyValue, k.nKeyState, k.nKeyValueExtended,
                                         k.Time, k.MacroKeyString, k.MacroKeyStateString,
                                         FMacroKeyList);
        } else {
            const TMOUSEMACROKEY& m = r.Mouse;
            if (OnRecordMouseMacroKey)
                OnRecordMouseMacroKey(m.nKeyType, m.MouseButton, m.nKeyState, m.X, m.Y, m.Time,
                                      m.MacroKeyString, m.MacroKeyStateString, FMouseMacroKeyList);
        }
    }
}

void TuiHook::workerLoop() {
    for (;;) {
        std::unique_lock lock(FEventMutex);
        FEventSignal.wait(lock, [this] { return FGlobalEvent || FGlobalDataEvent; });
        if (FGlobalEvent) return;
        FGlobalDataEvent = false;
        lock.unlock();
        FLoop.post([this, alive = FAlive] {
            if (*alive) ProcessDataEvent();
        });
    }
}

void TuiHook::appendMacroEntry(const TMACROKEYHOOK& entry) {
    auto object = std::make_unique<TMacroKeyObject>();
    object->FMacroKey = entry;
    FMacroKeyList.Add(std::to_string(FMacroKeyList.Count()), std::move(object));
}

void TuiHook::appendMouseEntry(const TMOUSEMACROKEY& entry) {
    auto object = std::make_unique<TMOUSEMacroKeyObject>();
    object->FMOUSEMacroKey = entry;
    FMouseMacroKeyList.Add(std::to_string(FMouseMacroKeyList.Count()), std::move(object));
}

}  // namespace orn
