// The button function catalogue: 37 rows {catalogue index, device function code, menu item ID}.
// A button record's FunctionIndex points into it; DeviceFunctionCode is always its row's code.
// Captions are the English texts of the menu (the windows translate them).
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "common/records/DeviceVocabulary.h"
#include "common/records/Records.h"

namespace orn {

enum CatalogueIndex : Word {
    kCatClick,
    kCatRightClick,
    kCatMiddleButton,
    kCatForward,
    kCatBackward,
    kCatSingleKey,
    kCatComboKey,
    kCatCut,  // Basic: Cut .. Save
    kCatCopy,
    kCatPaste,
    kCatSelectAll,
    kCatFind,
    kCatNew,
    kCatPrint,
    kCatSave,
    kCatSwitchWindow,  // Advanced: Switch Window .. Lock PC
    kCatCloseWindow,
    kCatOpenExplorer,
    kCatRun,
    kCatShowDesktop,
    kCatLockPC,
    kCatPlayPause,  // Media: Play/Pause .. Mute
    kCatStop,
    kCatPreviousTrack,
    kCatNextTrack,
    kCatVolumeUp,
    kCatVolumeDown,
    kCatMute,
    kCatMuteMicrophone,
    kCatRefresh,
    kCatMacro,
    kCatFireKey,
    kCatDPISwitch,
    kCatDPIPlus,
    kCatDPIMinus,
    kCatProfileSwitch,
    kCatDisable,
    kCatalogueSize
};

struct TFunctionCatalogueRow {
    Word Index;
    DeviceFunctionCode Code;
    Integer MenuItemId;
    Byte FunctionType;  // the group byte an assignment of this row writes
    std::string_view Caption;
};

std::span<const TFunctionCatalogueRow> FunctionCatalogue();
// The row of a catalogue index; nullptr outside 0..36.
const TFunctionCatalogueRow* CatalogueRow(int index);
// The row whose menu item ID is `menuItemId` (the Macro row for 1101..1199); nullptr when none.
const TFunctionCatalogueRow* CatalogueRowOfMenuItem(int menuItemId);

// Fills FunctionIndex, FunctionType, DeviceFunctionCode and MenuItemId from a row.
void SetCatalogueRow(TBUTTONFUNCINFO& b, CatalogueIndex row);

// The consumer usage of "Refresh" (the media rows take theirs from the media shortcut list).
constexpr int kUsageRefresh = 0x0227;

}  // namespace orn
