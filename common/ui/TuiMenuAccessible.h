// What accessibility tools (AT-SPI through Qt's bridge) see of an open menu level: a popup menu
// whose children are its items, each with its caption as name and a press action that chooses
// it as a click does. The item the user is on has the focus, so that a screen reader follows the
// keys and the pointer; an item with a sub-menu is expandable, the slot's current function checked.
#pragma once

namespace orn::ui {

// Registers the accessibility factory of the menu boxes; safe to call more than once.
void InstallMenuAccessibility();

class TuiMenuBox;
// The user is on item `index` of the shown level (-1: on the level, no item yet).
void NotifyMenuPosition(TuiMenuBox* box, int index);

}  // namespace orn::ui
