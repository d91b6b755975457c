// Opening the macro database the way the configuration program does at start, shared by its
// window and ornctl.
#pragma once

#include <filesystem>
#include <string_view>

#include "macros/uiMacroSetClass.h"

namespace orn {

class TDM;

inline constexpr std::u16string_view kDefaultMacroSetName = u"DefaultMacroSet";

// Loads the database from `databaseFile`; when it has no "DefaultMacroSet", creates that set with
// the empty macros "Macro1" and "Macro2" and saves the database; then switches to it. Returns
// false when the set could not be made (the database already holds 21 other sets): nothing is
// saved then and no set is current. Throws StorageError as LoadMacrosetDB and SaveMacroSetDB do.
bool OpenMacroDatabase(TuiMacroSetClass& macroSets, const std::filesystem::path& databaseFile);
// The same on the profile manager's database file (its folders are created when missing).
bool OpenMacroDatabase(TuiMacroSetClass& macroSets, TDM& dm);

}  // namespace orn
