// The button function menu as data, and the captions and tool tips of the nine button slots.
// No Qt: the window builds its popup menu from FunctionMenuItems and shows the texts made here.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/records/FunctionCatalogue.h"
#include "common/records/Records.h"

namespace orn {

// The program's translation lookup (the text itself when no table is at hand).
using TTranslate = std::function<std::string(std::string_view)>;
std::string NoTranslation(std::string_view text);

constexpr int kAssignableSlots = 9;
constexpr int kMenuMacroManager = 1101;
constexpr int kMenuFirstMacro = 1102;
constexpr int kMenuLastMacro = 1199;

struct TFunctionMenuItem {
    std::string Caption;  // as the menu holds it (translated when shown)
    std::vector<TFunctionMenuItem> SubItems;
};

// The 17 top-level items with their sub-items; item k has ID k, its sub-item m ID k*100 + m.
// Under "Macro": "Macro Manager", then one entry per macro of `macros` in list order.
std::vector<TFunctionMenuItem> FunctionMenuItems(const std::vector<TMACROKEYINFO>& macros,
                                                 const TTranslate& translate = NoTranslation);
// "Macro" (translated) + " #" + (nMacroIndex + 1) + " <" + name + ">".
std::string MacroMenuCaption(const TMACROKEYINFO& macro, const TTranslate& translate = NoTranslation);
// The caption the menu holds for an item ID; empty when the menu has no such item.
std::string MenuItemCaption(const std::vector<TFunctionMenuItem>& menu, int menuItemId);

// Modifier text (Alt, Ctrl, Shift, WIN), the first key's name, and "+" and the second key's
// name when a second key is set.
std::string ComboText(const TCOMBOKEYINFO& combo);
// A slot's caption shows at most 12 characters: a longer text becomes its first 9 and "...".
std::string ShortenCaption(const std::string& text);

// The menu item a slot shows: its MenuItemId, or the catalogue row's when that is 0.
int SlotMenuItemId(const TBUTTONFUNCINFO& entry);
// Caption of a slot holding `entry`, for menu item `menuItemId`.
std::string SlotCaption(const TBUTTONFUNCINFO& entry, int menuItemId, const std::vector<TFunctionMenuItem>& menu,
                        const TTranslate& translate = NoTranslation);
// Tool tip by device function code: the single key's name, the combo text, "Macro #n"; else empty.
std::string SlotToolTip(const TBUTTONFUNCINFO& entry, const TTranslate& translate = NoTranslation);

}  // namespace orn
