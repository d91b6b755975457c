// Records, detail objects and lists of the hook component.
#pragma once

#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "keytap/KeytapApi.h"

namespace orn {

struct TCOMBOKEY {
    std::uint16_t nKeyValue1 = 0;
    std::uint16_t nKeyValue1Extended = 0;
    std::uint16_t nKeyValue2 = 0;
    std::uint16_t nKeyValue2Extended = 0;
    std::uint16_t nModifier = 0;  // 1 Alt, 2 Ctrl, 4 Shift, 8 Win
    std::uint32_t nScanKey1 = 0;
    std::uint32_t nScanKey2 = 0;
};

// Time fields hold the event's millisecond tick count (no calendar time).
using TDateTime = double;

struct TMACROKEYHOOK {
    std::uint16_t nKeyType = 0;   // 0 time entry, 1 key entry
    std::uint16_t nKeyState = 0;  // 1 down, 0 up
    std::uint16_t nKeyValue = 0;  // virtual key, or milliseconds of a time entry
    std::uint16_t nKeyValueExtended = 0;
    TDateTime Time = 0;
    std::string MacroKeyString;
    std::string MacroKeyStateString;
};

struct TMacroKeyObject {
    TMACROKEYHOOK FMacroKey;
};

enum TMouseButtons : int {
    BUTTON_NONE = 0,
    LCLICK = 1,
    RCLICK = 2,
    MCLICK = 3,
    XCLICK4 = 4,
    XCLICK5 = 5,
    WHEELUP = 6,
    WHEELDOWN = 7,
    BUTTONX1 = 8,
    BUTTONX2 = 9,
    BUTTONX3 = 10,
};

// Numbered so that a member equals the mouse message minus 0x200.
enum TMouseButtonStates : int {
    MOUSEMOVE, LBUTTONDOWN, LBUTTONUP, LBUTTONDBLCLK, RBUTTONDOWN, RBUTTONUP, RBUTTONDBLCLK,
    MBUTTONDOWN, MBUTTONUP, MBUTTONDBLCLK, MOUSEWHEEL, XBUTTONDOWN, XBUTTONUP, XBUTTONDBLCLK,
    MOUSEHWHEEL, OTHERFUNCTION,
};
using TMouseButtonStateSet = std::bitset<16>;  // indexed by TMouseButtonStates

enum TMouseStatesToHook : int { HOOK_DOWN, HOOK_UP };

struct TMouseButtonString {
    TMouseButtons MouseButton;
    const char* ButtonDescription;
};
// The descriptions of the buttons 1..7, and lookup; empty for a button without a row.
extern const TMouseButtonString kMouseButtonStrings[7];
std::string MouseButtonDescription(TMouseButtons button);

struct TMOUSEMACROKEY {
    std::uint16_t nKeyType = 0;  // 0 time entry, 1 button entry
    std::uint16_t nKeyState = 0;
    TMouseButtons MouseButton = BUTTON_NONE;
    std::int16_t X = 0;
    std::int16_t Y = 0;
    std::uint16_t TimeValue = 0;  // milliseconds since the previous mouse event
    TDateTime Time = 0;
    std::string MacroKeyString;
    std::string MacroKeyStateString;
};

struct TMOUSEMacroKeyObject {
    TMOUSEMACROKEY FMOUSEMacroKey;
};

struct TKeyBoardHookDetail {
    std::int32_t KeyboardVKKey = 0;  // -1 ends the table
    std::int32_t KeyboardSCANKey = 0;
    std::int32_t KeyExtended = 0;
    std::int32_t block = 0;  // 1 swallows a matching key
};

struct TKeyBoardHookDetailObject {
    TKeyBoardHookDetail Detail;
};

struct TMouseHookDetail {
    TMouseButtons MouseButton = BUTTON_NONE;
    TMouseButtonStateSet MouseStateSet;
    TMouseButtons ModifiedFunction = BUTTON_NONE;
    TMouseStatesToHook MouseStateToHook = HOOK_DOWN;
};

struct TMouseHookDetailObject {
    TMouseHookDetail Detail;
};

// A string list that owns its objects (freed on Clear and with the list).
template <class T>
class TOwnedStringList {
public:
    struct Item {
        std::string Text;
        std::unique_ptr<T> Object;
    };
    int Count() const { return static_cast<int>(items_.size()); }
    const std::string& Strings(int i) const { return items_.at(static_cast<std::size_t>(i)).Text; }
    T* Objects(int i) const { return items_.at(static_cast<std::size_t>(i)).Object.get(); }
    void Add(std::string text, std::unique_ptr<T> object) {
        items_.push_back(Item{std::move(text), std::move(object)});
    }
    void Clear() { items_.clear(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::vector<Item> items_;
};

using TMacroKeyList = TOwnedStringList<TMacroKeyObject>;
using TMouseMacroKeyList = TOwnedStringList<TMOUSEMacroKeyObject>;

}  // namespace orn
