// The macro database file: 21 named sets of up to 30 macros, one fixed-size image of 584644
// bytes, copied byte for byte (little-endian, as the stored records).
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/records/Records.h"

namespace orn {

constexpr int kMacroSetsMax = 21;
constexpr int kSetRecordNameUnits = 30;
constexpr int kMacrosPerSetRecord = 31;  // one more than a macro list holds; the last is never used
constexpr std::size_t kMacroSetDbSize = 584644;

struct TuiMacroListOfMacroSet {
    WideChar MacroSetName[kSetRecordNameUnits];  // zero-terminated only when shorter than 30
    Word MacroArrayCount;
    Byte pad62[2];
    TMACROKEYINFO MacroArrays[kMacrosPerSetRecord];
};

struct TuiMacroSetDb {
    Word MacroSetArrayCount;
    Byte pad2[2];
    TuiMacroListOfMacroSet MacroSetArrays[kMacroSetsMax];
};

static_assert(sizeof(TuiMacroListOfMacroSet) == 27840);
static_assert(offsetof(TuiMacroListOfMacroSet, MacroArrayCount) == 60);
static_assert(offsetof(TuiMacroListOfMacroSet, MacroArrays) == 64);
static_assert(sizeof(TuiMacroSetDb) == kMacroSetDbSize);
static_assert(offsetof(TuiMacroSetDb, MacroSetArrays) == 4);

// The set name: up to its terminator or all 30 units.
std::u16string macroSetName(const TuiMacroListOfMacroSet& set);
// Stores a name of at most 30 units (the caller refuses longer ones); a shorter name gets a
// terminator and the units after it keep their content.
void setMacroSetName(TuiMacroListOfMacroSet& set, std::u16string_view name);
// Set names compare without regard to the case of A-Z only.
bool sameMacroSetName(std::u16string_view a, std::u16string_view b);

// Why an image cannot be used (a count past what its records hold), or nothing when it is sound.
std::optional<std::string> macroSetDbProblem(const TuiMacroSetDb& db);

}  // namespace orn
