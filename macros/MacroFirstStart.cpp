#include "macros/MacroFirstStart.h"

#include "common/storage/DMUnit.h"

namespace orn {

bool OpenMacroDatabase(TuiMacroSetClass& macroSets, const std::filesystem::path& databaseFile) {
    macroSets.LoadMacrosetDB(databaseFile);
    if (!macroSets.MacroSetExist(kDefaultMacroSetName)) {
        // A full database cannot take the set; adding the macros anyway would fold them into
        // whichever set is current.
        if (!macroSets.CreateNewMacroSet(kDefaultMacroSetName)) return false;
        macroSets.SwitchToMacroSet(kDefaultMacroSetName);
        macroSets.CreateNewMacro(u"Macro1");
        macroSets.CreateNewMacro(u"Macro2");
        macroSets.SaveMacroSetDB();
    }
    macroSets.SwitchToMacroSet(kDefaultMacroSetName);
    return true;
}

bool OpenMacroDatabase(TuiMacroSetClass& macroSets, TDM& dm) {
    return OpenMacroDatabase(macroSets, std::filesystem::path(dm.GetPersonalDocumentMacroDatabasePath()));
}

}  // namespace orn
