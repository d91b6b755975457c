/*
 * Keeps every named value of four kinds (function codes, macro action kinds, memory areas, command
 * numbers) in one constant table and answers lookups both ways by scanning it in order. A
 * memory-area row is keyed by its area's base address and points at that DeviceArea constant, so
 * the row and the constant used in code cannot disagree. Both lookups match on kind as well, so
 * the same number in two kinds, such as 1 for Click and for Mouse Button, resolves separately.
 */
#include "common/records/DeviceVocabulary.h"

namespace orn {

namespace {

using K = VocabularyKind;

// Within one kind the first row with a matching value or name wins, so each value and each name
// appears once per kind.
constexpr VocabularyEntry kVocabulary[] = {
    {K::FunctionCode, kFnClick, "Click", nullptr},
    {K::FunctionCode, kFnRightClick, "Right Click", nullptr},
    {K::FunctionCode, kFnMiddleButton, "Middle Button", nullptr},
    {K::FunctionCode, kFnBackward, "Backward", nullptr},
    {K::FunctionCode, kFnForward, "Forward", nullptr},
    {K::FunctionCode, kFnDPISwitch, "DPI Switch", nullptr},
    {K::FunctionCode, kFnDPIMinus, "DPI -", nullptr},
    {K::FunctionCode, kFnDPIPlus, "DPI +", nullptr},
    {K::FunctionCode, kFnCode11, "Code 11", nullptr},
    {K::FunctionCode, kFnCode12, "Code 12", nullptr},
    {K::FunctionCode, kFnProfileSwitch, "Profile Switch", nullptr},
    {K::FunctionCode, kFnConsumer, "Consumer Control", nullptr},
    {K::FunctionCode, kFnComboKey, "Combo Key", nullptr},
    {K::FunctionCode, kFnSingleKey, "Single Key", nullptr},
    {K::FunctionCode, kFnMacro, "Macro", nullptr},
    {K::FunctionCode, kFnCode18, "Code 18", nullptr},
    {K::FunctionCode, kFnReportToPC, "Report to PC", nullptr},
    {K::FunctionCode, kFnFireKey, "Fire Key", nullptr},

    {K::ActionKind, kActionNone, "None", nullptr},
    {K::ActionKind, kActionMouseButton, "Mouse Button", nullptr},
    {K::ActionKind, kActionMouseMove, "Mouse Move", nullptr},
    {K::ActionKind, kActionWheel, "Wheel", nullptr},
    {K::ActionKind, kActionKey, "Key", nullptr},
    {K::ActionKind, kActionMediaKey, "Media Key", nullptr},
    {K::ActionKind, kActionDelay, "Delay", nullptr},
    {K::ActionKind, kActionLoop, "Loop", nullptr},

    {K::MemoryArea, kAreaTime.base, "Time", &kAreaTime},
    {K::MemoryArea, kAreaActiveProfile.base, "Active Profile", &kAreaActiveProfile},
    {K::MemoryArea, kAreaReportRate.base, "Report Rate", &kAreaReportRate},
    {K::MemoryArea, kAreaCPIBlock.base, "CPI Block", &kAreaCPIBlock},
    {K::MemoryArea, kAreaButtonBlock.base, "Button Block", &kAreaButtonBlock},
    {K::MemoryArea, kAreaLEDBlock.base, "LED Block", &kAreaLEDBlock},
    {K::MemoryArea, kAreaMacroImage.base, "Macro Image", &kAreaMacroImage},

    {K::Command, kCmdProfile, "Profile", nullptr},
    {K::Command, kCmdWrite, "Write", nullptr},
    {K::Command, kCmdRead, "Read", nullptr},
    {K::Command, kCmdLED, "LED", nullptr},
    {K::Command, kCmdLift, "Sensor Lift", nullptr},
    {K::Command, kCmdUpdate, "Update State", nullptr},
};

}  // namespace

// The span covers the static array, so it stays valid for the whole run of the program.
std::span<const VocabularyEntry> DeviceVocabulary() { return kVocabulary; }

// The returned view points at a string literal in the static table and stays valid after the call;
// an unknown kind and value pair gives an empty view.
std::string_view VocabularyName(VocabularyKind kind, unsigned value) {
    for (const VocabularyEntry& e : kVocabulary)
        if (e.kind == kind && e.value == value) return e.name;
    return {};
}

// Comparison is exact and case-sensitive: (MemoryArea, "CPI Block") gives 0x004F, while "cpi
// block" gives nullopt.
std::optional<unsigned> VocabularyValue(VocabularyKind kind, std::string_view name) {
    for (const VocabularyEntry& e : kVocabulary)
        if (e.kind == kind && e.name == name) return e.value;
    return std::nullopt;
}

}  // namespace orn
