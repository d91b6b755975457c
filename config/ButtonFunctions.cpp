/*
 * Builds the button function menu as a plain tree of captions, and turns a slot's record into the
 * caption and tool tip shown for it. FunctionMenuItems fills 17 top-level entries from the
 * function catalogue and gives four of them sub-items. MenuItemCaption walks that tree by numeric
 * item ID, and SlotCaption falls back to it whenever no key or macro text applies.
 */
#include "config/ButtonFunctions.h"

#include "common/records/KeyCode.h"
#include "common/records/WideText.h"

namespace orn {

namespace {

// The items with sub-menus; every other top-level item is the catalogue row of the same ID.
constexpr int kMenuBasic = 8, kMenuAdvanced = 9, kMenuMedia = 10, kMenuMacro = 11, kMenuTopCount = 17;

// Both catalogue indices are inclusive, and every index between them must have a row, because its
// caption is read without a check.
std::vector<TFunctionMenuItem> rowsBetween(CatalogueIndex first, CatalogueIndex last) {
    std::vector<TFunctionMenuItem> items;
    for (int i = first; i <= last; ++i) items.push_back({std::string(CatalogueRow(i)->Caption), {}});
    return items;
}

// The stored index counts from 0 and the caption from 1, so index 0 shows as "Macro #1".
std::string macroNumberCaption(int macroIndex, const TTranslate& translate) {
    return translate("Macro") + " #" + std::to_string(macroIndex + 1);
}

}  // namespace

std::string NoTranslation(std::string_view text) { return std::string(text); }

std::string MacroMenuCaption(const TMACROKEYINFO& macro, const TTranslate& translate) {
    return macroNumberCaption(macro.nMacroIndex, translate) + " <" + wideToUtf8(macro.szMacroName) + ">";
}

std::vector<TFunctionMenuItem> FunctionMenuItems(const std::vector<TMACROKEYINFO>& macros,
                                                 const TTranslate& translate) {
    // An ID without a catalogue row keeps an empty caption. The sub-menu items are overwritten
    // next, except that "Macro" keeps its caption from this loop and only gains sub-items.
    std::vector<TFunctionMenuItem> menu(kMenuTopCount);
    for (int id = 1; id <= kMenuTopCount; ++id) {
        if (const TFunctionCatalogueRow* row = CatalogueRowOfMenuItem(id)) menu[id - 1].Caption = row->Caption;
    }
    menu[kMenuBasic - 1] = {"Basic", rowsBetween(kCatCut, kCatSave)};
    menu[kMenuAdvanced - 1] = {"Advanced", rowsBetween(kCatSwitchWindow, kCatLockPC)};
    menu[kMenuMedia - 1] = {"Media", rowsBetween(kCatPlayPause, kCatRefresh)};
    std::vector<TFunctionMenuItem>& macro = menu[kMenuMacro - 1].SubItems;
    // "Macro Manager" is sub-item 1, so its ID is 1101; the first macro of the list becomes
    // sub-item 2, ID 1102.
    macro.push_back({"Macro Manager", {}});
    for (const TMACROKEYINFO& m : macros) macro.push_back({MacroMenuCaption(m, translate), {}});
    return menu;
}

std::string MenuItemCaption(const std::vector<TFunctionMenuItem>& menu, int id) {
    auto at = [](const std::vector<TFunctionMenuItem>& level, int n) -> const TFunctionMenuItem* {
        return n >= 1 && n <= static_cast<int>(level.size()) ? &level[static_cast<std::size_t>(n - 1)] : nullptr;
    };
    const TFunctionMenuItem* item = nullptr;
    // IDs are decoded by two-digit groups: 7 is top-level item 7, 1101 is sub-item 1 of item 11,
    // and 80302 is item 2 under sub-item 3 of item 8. A group of zero or one that is too large,
    // such as the 00 in 800, finds no item and gives an empty caption.
    if (id >= 1 && id <= 99) {
        item = at(menu, id);
    } else if (id >= 100 && id <= 9999) {
        if (const TFunctionMenuItem* top = at(menu, id / 100)) item = at(top->SubItems, id % 100);
    } else if (id >= 10000 && id <= 999999) {
        if (const TFunctionMenuItem* top = at(menu, id / 10000))
            if (const TFunctionMenuItem* sub = at(top->SubItems, id / 100 % 100)) item = at(sub->SubItems, id % 100);
    }
    return item ? item->Caption : std::string();
}

std::string ComboText(const TCOMBOKEYINFO& c) {
    return ComboKeyText(c.nModifier, c.nKeyValue1, c.nKey1Extended, c.nKeyValue2, c.nKey2Extended);
}

std::string ShortenCaption(const std::string& text) {
    const std::u16string units = utf8ToUtf16(text);
    // Length is counted in UTF-16 units: 12 units pass unchanged, while 13 become the first 9 plus
    // "...", which is 12 in all.
    if (units.size() <= 12) return text;
    return utf16ToUtf8(units.substr(0, 9)) + "...";
}

int SlotMenuItemId(const TBUTTONFUNCINFO& e) {
    // An ID stored in the entry wins; otherwise the catalogue row of its function gives it, and 0
    // is returned when there is no row.
    if (e.MenuItemId != 0) return e.MenuItemId;
    const TFunctionCatalogueRow* row = CatalogueRow(e.FunctionIndex);
    return row ? row->MenuItemId : 0;
}

std::string SlotCaption(const TBUTTONFUNCINFO& e, int id, const std::vector<TFunctionMenuItem>& menu,
                        const TTranslate& translate) {
    if (id == CatalogueRow(kCatSingleKey)->MenuItemId) {
        // An empty key name or combo text falls through to the item's menu caption below.
        const std::string name = GetKeyDescription(e.SingleKeyInfo.nKeyValue1, e.SingleKeyInfo.nKey1Extended);
        if (!name.empty()) return name;
    } else if (id == CatalogueRow(kCatComboKey)->MenuItemId) {
        const std::string text = ComboText(e.ComboKeyInfo);
        if (!text.empty()) return ShortenCaption(text);
    } else if (id == CatalogueRow(kCatMacro)->MenuItemId) {
        // A macro slot shows only its number, without the name that the menu item carries.
        return macroNumberCaption(e.MacroKeyInfo.nMacroIndex, translate);
    }
    const std::string caption = MenuItemCaption(menu, id);
    // An empty caption is returned as it is, never handed to the translation.
    return caption.empty() ? caption : translate(caption);
}

std::string SlotToolTip(const TBUTTONFUNCINFO& e, const TTranslate& translate) {
    // Chosen by device function code rather than menu ID, and the combo text here is not
    // shortened.
    switch (e.DeviceFunctionCode) {
        case kFnSingleKey: return GetKeyDescription(e.SingleKeyInfo.nKeyValue1, e.SingleKeyInfo.nKey1Extended);
        case kFnComboKey: return ComboText(e.ComboKeyInfo);
        case kFnMacro: return macroNumberCaption(e.MacroKeyInfo.nMacroIndex, translate);
        default: return {};
    }
}

}  // namespace orn
