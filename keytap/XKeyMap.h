// X keycodes (evdev keycodes + 8, as every current X server uses) -> virtual-key code, scan
// code and extended flag of the low-level keyboard record.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace orn::keytap {

struct TXKeyMapping {
    std::uint8_t xKeycode;
    std::uint8_t vk;
    std::uint16_t scan;
    bool extended;
};

// One row per key: 105-key keyboard, keypad (as with Num Lock on), media and browser keys,
// F13..F24.
std::span<const TXKeyMapping> XKeyMapTable();
// The row of an X keycode; nullopt for keys the table does not know.
std::optional<TXKeyMapping> MapXKeycode(unsigned xKeycode);
// The X keycode of a virtual key and extended flag; 0 when none.
unsigned XKeycodeForVirtualKey(unsigned vk, bool extended);

}  // namespace orn::keytap
