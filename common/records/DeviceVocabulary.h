// The mouse's vocabulary: the function codes of its button block, the macro action kinds, its
// memory areas and its command numbers. The named constants are what code writes; the table
// DeviceVocabulary() lists each of them once with its name, so a value can be turned into its
// name and a name into its value (tools, logs, tests) from the same rows.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "common/records/Records.h"

namespace orn {

// Function codes of the button block (one byte per button record).
enum DeviceFunctionCode : Byte {
    kFnClick = 1,
    kFnRightClick = 2,
    kFnMiddleButton = 3,
    kFnBackward = 4,
    kFnForward = 5,
    kFnDPISwitch = 8,
    kFnDPIMinus = 9,
    kFnDPIPlus = 10,
    kFnCode11 = 11,  // not produced by the catalogue; carries Code11Param
    kFnCode12 = 12,  // likewise
    kFnProfileSwitch = 13,
    kFnConsumer = 14,  // media keys, Refresh and Disable
    kFnComboKey = 15,
    kFnSingleKey = 16,
    kFnMacro = 17,
    kFnCode18 = 18,  // not produced by the catalogue; carries Code18Param
    kFnReportToPC = 19,  // the mouse reports the button in input report 7 (Mute(Microphone))
    kFnFireKey = 25,
};

// Macro action kinds (TMACROKEY.nKeyType); 7 appears only as the end mark of a device image.
enum : Word {
    kActionNone = 0,
    kActionMouseButton = 1,
    kActionMouseMove = 2,
    kActionWheel = 3,
    kActionKey = 4,
    kActionMediaKey = 5,
    kActionDelay = 6,
    kActionLoop = 7,
};

// Command numbers (header byte 0 of a feature report).
enum DeviceCommand : Byte {
    kCmdProfile = 1,
    kCmdWrite = 2,
    kCmdRead = 3,
    kCmdLED = 4,
    kCmdLift = 5,
    kCmdUpdate = 6,
};

// An area of the mouse memory: the first copy at `base`, copy i at base + i * stride.
struct DeviceArea {
    Word base;
    Word stride;  // 0 = a single copy
    Word size;    // bytes of one copy (the largest, for macro images)
    Word copies;
    constexpr Word at(int i) const { return static_cast<Word>(base + stride * i); }
};

inline constexpr DeviceArea kAreaTime{0x0010, 0, 8, 1};
inline constexpr DeviceArea kAreaActiveProfile{0x0043, 0, 1, 1};
inline constexpr DeviceArea kAreaReportRate{0x0048, 1, 1, 5};
inline constexpr DeviceArea kAreaCPIBlock{0x004F, 256, 42, 5};
inline constexpr DeviceArea kAreaButtonBlock{0x0090, 256, 65, 5};
inline constexpr DeviceArea kAreaLEDBlock{0x00F1, 256, 6, 5};
inline constexpr DeviceArea kAreaMacroImage{0x0500, 200, 180, 30};

enum class VocabularyKind { FunctionCode, ActionKind, MemoryArea, Command };

struct VocabularyEntry {
    VocabularyKind kind;
    unsigned value;  // the code, kind or command number; an area's base address
    std::string_view name;
    const DeviceArea* area;  // memory areas only
};

std::span<const VocabularyEntry> DeviceVocabulary();
// Name of a value of a kind; empty when the kind has no such value.
std::string_view VocabularyName(VocabularyKind kind, unsigned value);
// Value of a name of a kind (exact spelling); nothing when the kind has no such name.
std::optional<unsigned> VocabularyValue(VocabularyKind kind, std::string_view name);

}  // namespace orn
