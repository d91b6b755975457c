/*
 * Holds the button function catalogue as a constant array in which each row's position equals its
 * catalogue index, which a compile-time check enforces so lookups by index can subscript directly.
 * Rows can be found by index or by menu item ID, and SetCatalogueRow stamps a row's identity into
 * a button record. Several rows share one device function code, such as every combo row and most
 * media rows, and differ only in index, menu item ID and caption.
 */
#include "common/records/FunctionCatalogue.h"

namespace orn {

namespace {

// Rows must stay in CatalogueIndex order. Mute(Microphone) uses the report-to-PC code and the
// button-event type rather than the consumer code of its media neighbours, while Disable uses the
// consumer code.
constexpr TFunctionCatalogueRow kRows[kCatalogueSize] = {
    {kCatClick, kFnClick, 1, kFuncTypeMouse, "Click"},
    {kCatRightClick, kFnRightClick, 2, kFuncTypeMouse, "Right Click"},
    {kCatMiddleButton, kFnMiddleButton, 3, kFuncTypeMouse, "Middle Button"},
    {kCatForward, kFnForward, 4, kFuncTypeMouse, "Forward"},
    {kCatBackward, kFnBackward, 5, kFuncTypeMouse, "Backward"},
    {kCatSingleKey, kFnSingleKey, 6, kFuncTypeSingleKey, "Single Key"},
    {kCatComboKey, kFnComboKey, 7, kFuncTypeCombo, "Combo Key"},
    {kCatCut, kFnComboKey, 801, kFuncTypeCombo, "Cut"},
    {kCatCopy, kFnComboKey, 802, kFuncTypeCombo, "Copy"},
    {kCatPaste, kFnComboKey, 803, kFuncTypeCombo, "Paste"},
    {kCatSelectAll, kFnComboKey, 804, kFuncTypeCombo, "Select All"},
    {kCatFind, kFnComboKey, 805, kFuncTypeCombo, "Find"},
    {kCatNew, kFnComboKey, 806, kFuncTypeCombo, "New"},
    {kCatPrint, kFnComboKey, 807, kFuncTypeCombo, "Print"},
    {kCatSave, kFnComboKey, 808, kFuncTypeCombo, "Save"},
    {kCatSwitchWindow, kFnComboKey, 901, kFuncTypeCombo, "Switch Window"},
    {kCatCloseWindow, kFnComboKey, 902, kFuncTypeCombo, "Close Window"},
    {kCatOpenExplorer, kFnComboKey, 903, kFuncTypeCombo, "Open Explorer"},
    {kCatRun, kFnComboKey, 904, kFuncTypeCombo, "Run"},
    {kCatShowDesktop, kFnComboKey, 905, kFuncTypeCombo, "Show Desktop"},
    {kCatLockPC, kFnComboKey, 906, kFuncTypeCombo, "Lock PC"},
    {kCatPlayPause, kFnConsumer, 1001, kFuncTypeConsumer, "Play/Pause"},
    {kCatStop, kFnConsumer, 1002, kFuncTypeConsumer, "Stop"},
    {kCatPreviousTrack, kFnConsumer, 1003, kFuncTypeConsumer, "Previous Track"},
    {kCatNextTrack, kFnConsumer, 1004, kFuncTypeConsumer, "Next Track"},
    {kCatVolumeUp, kFnConsumer, 1005, kFuncTypeConsumer, "Volume Up"},
    {kCatVolumeDown, kFnConsumer, 1006, kFuncTypeConsumer, "Volume Down"},
    {kCatMute, kFnConsumer, 1007, kFuncTypeConsumer, "Mute"},
    {kCatMuteMicrophone, kFnReportToPC, 1008, kFuncTypeButtonEvent, "Mute(Microphone)"},
    {kCatRefresh, kFnConsumer, 1009, kFuncTypeConsumer, "Refresh"},
    {kCatMacro, kFnMacro, 11, kFuncTypeMacro, "Macro"},
    {kCatFireKey, kFnFireKey, 12, kFuncTypeFire, "Fire key..."},
    {kCatDPISwitch, kFnDPISwitch, 13, kFuncTypeMouse, "DPI Switch"},
    {kCatDPIPlus, kFnDPIPlus, 14, kFuncTypeMouse, "DPI +"},
    {kCatDPIMinus, kFnDPIMinus, 15, kFuncTypeMouse, "DPI -"},
    {kCatProfileSwitch, kFnProfileSwitch, 16, kFuncTypeMouse, "Profile Switch"},
    {kCatDisable, kFnConsumer, 17, kFuncTypeConsumer, "Disable"},
};

// Makes the static_assert below, and so the build, fail if a row is inserted or moved out of enum
// order.
constexpr bool rowsInOrder() {
    for (int i = 0; i < kCatalogueSize; ++i)
        if (kRows[i].Index != i) return false;
    return true;
}
static_assert(rowsInOrder());

}  // namespace

std::span<const TFunctionCatalogueRow> FunctionCatalogue() { return kRows; }

// Negative indexes and indexes of 37 or more give nullptr.
const TFunctionCatalogueRow* CatalogueRow(int index) {
    return index >= 0 && index < kCatalogueSize ? &kRows[index] : nullptr;
}

const TFunctionCatalogueRow* CatalogueRowOfMenuItem(int menuItemId) {
    // Every ID from 1101 to 1199 maps to the Macro row; this is tested before the scan because the
    // row itself stores 11. For example, 1103 returns the Macro row. Other IDs are searched
    // linearly, and each appears once in the table.
    if (menuItemId >= 1101 && menuItemId <= 1199) return &kRows[kCatMacro];
    for (const TFunctionCatalogueRow& r : kRows)
        if (r.MenuItemId == menuItemId) return &r;
    return nullptr;
}

// row must be below kCatalogueSize because it indexes the array directly. Key, usage and macro
// fields are left for the caller to fill.
void SetCatalogueRow(TBUTTONFUNCINFO& b, CatalogueIndex row) {
    const TFunctionCatalogueRow& r = kRows[row];
    b.FunctionIndex = r.Index;
    b.FunctionType = r.FunctionType;
    b.DeviceFunctionCode = r.Code;
    b.MenuItemId = r.MenuItemId;
}

}  // namespace orn
