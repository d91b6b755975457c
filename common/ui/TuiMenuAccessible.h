// What accessibility tools (AT-SPI through Qt's bridge) see of an open menu level: a popup menu
// whose children are its items, each with its caption as name and a press action that chooses
// it as a click does.
#pragma once

namespace orn::ui {

// Registers the accessibility factory of the menu boxes; safe to call more than once.
void InstallMenuAccessibility();

}  // namespace orn::ui
