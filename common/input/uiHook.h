// TuiHook: desktop-wide keyboard and mouse capture through the hook library, turned into single
// keys, key combinations, timed macro recordings and filtered notifications.
//
// Thread: create, operate and destroy on the thread that runs the event loop behind `loop`;
// every event handler runs there. Without a usable library every operation does nothing.
#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/input/EventLoopLink.h"
#include "common/input/HookLibrary.h"
#include "common/input/HookTypes.h"

namespace orn {

using TOnRecordKeyboardSingleKey = std::function<void(
    int Key, int ScanKey, int AState, int AKeyExtended, const std::string& SingleKeyString,
    bool& ABlocked)>;
using TOnRecordKeyboardComboKey = std::function<void(
    int Key1, int Key1Extended, int Key2, int Key2Extended, int Modifier,
    const std::string& ComboKeyString)>;
using TOnRecordKeyboardComboKey2 = std::function<void(
    int Key1, int ScanKey1, int Key1Extended, int Key2, int ScanKey2, int Key2Extended,
    int Modifier, const std::string& ComboKeyString)>;
using TOnRecordKeyboardMacroKey = std::function<void(
    int MacroType, int Key1, int AState, int Extended, TDateTime Time,
    const std::string& MacroKeyString, const std::string& MacroKeyStateString,
    const TMacroKeyList& KeyList)>;
using TOnRecordKeyboardMacroKeyEx = std::function<void(
    int MacroType, int Key1, int AState, int Extended, TDateTime Time, int TotalTime,
    const std::string& MacroKeyString, const std::string& MacroKeyStateString,
    const TMacroKeyList& KeyList)>;
using TOnStopRecordKeyboardMacroKey = std::function<void(const TMacroKeyList& KeyoboardRecordList)>;
using TOnRecordMouseMacroKey = std::function<void(
    int MacroType, TMouseButtons AButton, int AState, int X, int Y, TDateTime Time,
    const std::string& MacroKeyString, const std::string& MacroKeyStateString,
    const TMouseMacroKeyList& MouseRecordList)>;
using TOnStopRecordMouseMacroKey = std::function<void(const TMouseMacroKeyList& MouseRecordList)>;
using TOnHookKeyboardKey = std::function<void(
    int Key, int AState, int AKeyExtended, bool& ABlocked, int AScanKey)>;
using TOnHookMouseButton = std::function<void(TMouseButtons AuiButton, int AState, bool& ABlocked)>;
using TOnHookAllMouseButton = std::function<void(
    TMouseButtons AuiButton, int AState, std::int16_t AExValue, bool& ABlocked)>;
using TOnHookMouseMove = std::function<void(int X, int Y, TDateTime Time)>;

class TuiHook {
public:
    // Loads the library (once per process) and starts the idle worker.
    explicit TuiHook(TEventLoopLink& loop, void* AOwner = nullptr);
    // Removes the hooks this component installed, releases the library, ends the worker.
    ~TuiHook();
    TuiHook(const TuiHook&) = delete;
    TuiHook& operator=(const TuiHook&) = delete;

    bool DLLLoaded() const { return FDLLLoaded; }
    void* Owner() const { return FOwner; }

    void RecordKeyboardSingleKey();
    void StopRecordKeyboardSingleKey();
    void RecordKeyboardComboKey();
    void StopRecordKeyboardComboKey();
    void RecordKeyboardMacroKey();
    void RecordKeyboardMacroKeyEx();
    void StopRecordKeyboardMacroKey();
    void StopRecordKeyboardMacroKeyEx() { StopRecordKeyboardMacroKey(); }
    void RecordMouseMacro();
    void StopRecordMouseMacro();
    void StartHookKeyboard();
    void StopHookKeyboard();
    void StartHookMouse();
    void StopHookMouse();

    // The component owns the objects from here on.
    void AddKeyboardHookObject(std::unique_ptr<TKeyBoardHookDetailObject> AObject);
    void AddMouseHookObject(std::unique_ptr<TMouseHookDetailObject> AObject);
    void RemoveAllKeyboardHookObject();
    void RemoveAllMouseHookObject();

    // Queues a recorded entry for delivery on the loop thread by ProcessDataEvent (kind 1 = a
    // keyboard entry for OnRecordKeyboardMacroKey, 0 = a mouse entry for OnRecordMouseMacroKey).
    // Callable from any thread.
    void QueueRecordData(const TMACROKEYHOOK& entry);
    void QueueRecordData(const TMOUSEMACROKEY& entry);
    // Delivers every queued entry; the worker has it run on the loop thread.
    void ProcessDataEvent();

    // Keys that one of the owner's own windows received, for desktops where the library sees
    // nothing while such a window has focus: they run through the keyboard mode last started
    // (also without the library) as if the library had delivered them. heldModifiers: the
    // modifier bits (1 Alt, 2 Ctrl, 4 Shift, 8 Win) the window reports held, -1 when unknown.
    // Returns whether the mode swallows the key.
    bool ProcessWindowKey(const TKBDLLHOOKSTRUCT& key, int heldModifiers = -1);
    // A keyboard hook of this component is installed in the library.
    bool KeyboardHooked() const { return FKeyboardHooked; }

    const TCOMBOKEY& ComboKeyInfo() const { return FComboKeyInfo; }
    const std::string& ComboKeyString() const { return FComboKeyString; }
    const TMacroKeyList& MacroKeyList() const { return FMacroKeyList; }
    const TMouseMacroKeyList& MouseMacroKeyList() const { return FMouseMacroKeyList; }

    TOnRecordKeyboardSingleKey OnRecordKeyboardSingleKey;
    TOnRecordKeyboardComboKey OnRecordKeyboardComboKey;
    TOnRecordKeyboardComboKey2 OnRecordKeyboardComboKey2;
    TOnRecordKeyboardMacroKey OnRecordKeyboardMacroKey;
    TOnRecordKeyboardMacroKeyEx OnRecordKeyboardMacroKeyEx;
    TOnStopRecordKeyboardMacroKey OnStopRecordKeyboardMacroKey;
    TOnRecordMouseMacroKey OnRecordMouseMacroKey;
    TOnStopRecordMouseMacroKey OnStopRecordMouseMacroKey;
    TOnHookKeyboardKey OnHookKeyboardKey;
    TOnHookKeyboardKey OnHookKeyboardAllKey;
    TOnHookMouseButton OnHookMouseButton;
    TOnHookAllMouseButton OnHookMouseAllButton;
    TOnHookMouseMove OnHookMouseMove;

    // Keyboard recordings stop growing past this many entries.
    static constexpr int kMaxMacroEntries = 500;

private:
    struct TRecordData {
        std::uint8_t Kind;  // 1 keyboard entry, 0 mouse entry
        TMACROKEYHOOK Key;
        TMOUSEMACROKEY Mouse;
    };

    void installKeyboard(KeytapCallback cb);
    void installMouse(KeytapCallback cb);
    void removeKeyboard();
    void removeMouse();
    void updateWatch();
    void workerLoop();
    void trackModifier(const TKBDLLHOOKSTRUCT& k);
    void syncModifiers(int heldModifiers);
    bool keyDown(int vk) const { return FKeyDown[static_cast<std::size_t>(vk & 0xFF)]; }
    void appendMacroEntry(const TMACROKEYHOOK& entry);
    void appendMouseEntry(const TMOUSEMACROKEY& entry);

    // Callbacks handed to the library, one per mode; context is the component.
    static void SingleKeyProc(void*, std::int32_t, std::uint32_t, void*, bool*);
    static void ComboKeyProc(void*, std::int32_t, std::uint32_t, void*, bool*);
    static void MacroKeyProc(void*, std::int32_t, std::uint32_t, void*, bool*);
    static void MacroKeyExProc(void*, std::int32_t, std::uint32_t, void*, bool*);
    static void MouseMacroProc(void*, std::int32_t, std::uint32_t, void*, bool*);
    static void HookKeyboardProc(void*, std::int32_t, std::uint32_t, void*, bool*);
    static void HookMouseProc(void*, std::int32_t, std::uint32_t, void*, bool*);

    void singleKey(const TKBDLLHOOKSTRUCT& k, bool& blocked);
    void comboKey(const TKBDLLHOOKSTRUCT& k, bool& blocked);
    void macroKey(const TKBDLLHOOKSTRUCT& k, bool& blocked);
    void macroKeyEx(const TKBDLLHOOKSTRUCT& k, bool& blocked);
    void mouseMacro(std::uint32_t message, const TMSLLHOOKSTRUCT& m);
    void hookKeyboard(std::int32_t code, const TKBDLLHOOKSTRUCT& k, bool& blocked);
    void hookMouse(std::uint32_t message, const TMSLLHOOKSTRUCT& m, bool& blocked);

    TEventLoopLink& FLoop;
    void* FOwner = nullptr;
    const THookExports* FLib = nullptr;
    bool FDLLLoaded = false;
    bool FKeyboardHooked = false;
    bool FMouseHooked = false;
    bool FWatching = false;
    KeytapCallback FKeyboardMode = nullptr;  // the keyboard mode last started, for window keys

    TCOMBOKEY FComboKeyInfo;
    std::string FComboKeyString;
    TMacroKeyList FMacroKeyList;
    TMouseMacroKeyList FMouseMacroKeyList;
    TOwnedStringList<TKeyBoardHookDetailObject> FKeyboardHookObjectList;
    TOwnedStringList<TMouseHookDetailObject> FMouseHookObjectList;

    // Worker: waits for the stop event or the data event (both manual reset).
    std::thread FIdThreadComponentDataEvent;
    std::mutex FEventMutex;
    std::condition_variable FEventSignal;
    bool FGlobalEvent = false;
    bool FGlobalDataEvent = false;
    std::mutex FRecordDataLock;
    std::vector<TRecordData> FRecordDataToProcessList;
    // Jobs posted to the loop check this, so none runs into a destroyed component.
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);

    std::uint32_t FLastTimeKeyboardMacro = 0;
    std::uint32_t FLastTimeKeyboardCombo = 0;
    std::uint32_t FLastTimeMouseMacro = 0;
    std::int64_t FTotalMacroTime = 0;
    TKBDLLHOOKSTRUCT FLastMacroKey{};
    std::array<bool, 256> FAllKeyState{};
    // Modifier keys seen down by this component's callbacks (the desktop's key state as far as
    // the hook reports it).
    std::array<bool, 256> FKeyDown{};
};

}  // namespace orn
