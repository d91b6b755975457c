#include "keytap/XKeyMap.h"

#include <array>

namespace orn::keytap {

namespace {

constexpr bool E = true;   // reached with the extended flag
constexpr bool N = false;

constexpr TXKeyMapping kTable[] = {
    // main block, row by row
    {9, 0x1B, 0x01, N},                                              // Escape
    {10, '1', 0x02, N}, {11, '2', 0x03, N}, {12, '3', 0x04, N}, {13, '4', 0x05, N},
    {14, '5', 0x06, N}, {15, '6', 0x07, N}, {16, '7', 0x08, N}, {17, '8', 0x09, N},
    {18, '9', 0x0A, N}, {19, '0', 0x0B, N},
    {20, 0xBD, 0x0C, N}, {21, 0xBB, 0x0D, N}, {22, 0x08, 0x0E, N},   // - = Backspace
    {23, 0x09, 0x0F, N},                                             // Tab
    {24, 'Q', 0x10, N}, {25, 'W', 0x11, N}, {26, 'E', 0x12, N}, {27, 'R', 0x13, N},
    {28, 'T', 0x14, N}, {29, 'Y', 0x15, N}, {30, 'U', 0x16, N}, {31, 'I', 0x17, N},
    {32, 'O', 0x18, N}, {33, 'P', 0x19, N},
    {34, 0xDB, 0x1A, N}, {35, 0xDD, 0x1B, N}, {36, 0x0D, 0x1C, N},   // [ ] Enter
    {37, 0xA2, 0x1D, N},                                             // left Ctrl
    {38, 'A', 0x1E, N}, {39, 'S', 0x1F, N}, {40, 'D', 0x20, N}, {41, 'F', 0x21, N},
    {42, 'G', 0x22, N}, {43, 'H', 0x23, N}, {44, 'J', 0x24, N}, {45, 'K', 0x25, N},
    {46, 'L', 0x26, N},
    {47, 0xBA, 0x27, N}, {48, 0xDE, 0x28, N}, {49, 0xC0, 0x29, N},   // ; ' `
    {50, 0xA0, 0x2A, N}, {51, 0xDC, 0x2B, N},                        // left Shift, backslash
    {52, 'Z', 0x2C, N}, {53, 'X', 0x2D, N}, {54, 'C', 0x2E, N}, {55, 'V', 0x2F, N},
    {56, 'B', 0x30, N}, {57, 'N', 0x31, N}, {58, 'M', 0x32, N},
    {59, 0xBC, 0x33, N}, {60, 0xBE, 0x34, N}, {61, 0xBF, 0x35, N},   // , . /
    {62, 0xA1, 0x36, N},                                             // right Shift
    {63, 0x6A, 0x37, N},                                             // keypad *
    {64, 0xA4, 0x38, N}, {65, 0x20, 0x39, N}, {66, 0x14, 0x3A, N},   // left Alt, Space, Caps
    {67, 0x70, 0x3B, N}, {68, 0x71, 0x3C, N}, {69, 0x72, 0x3D, N}, {70, 0x73, 0x3E, N},
    {71, 0x74, 0x3F, N}, {72, 0x75, 0x40, N}, {73, 0x76, 0x41, N}, {74, 0x77, 0x42, N},
    {75, 0x78, 0x43, N}, {76, 0x79, 0x44, N},                        // F1..F10
    {77, 0x90, 0x45, E}, {78, 0x91, 0x46, N},                        // Num Lock, Scroll Lock
    // keypad
    {79, 0x67, 0x47, N}, {80, 0x68, 0x48, N}, {81, 0x69, 0x49, N}, {82, 0x6D, 0x4A, N},
    {83, 0x64, 0x4B, N}, {84, 0x65, 0x4C, N}, {85, 0x66, 0x4D, N}, {86, 0x6B, 0x4E, N},
    {87, 0x61, 0x4F, N}, {88, 0x62, 0x50, N}, {89, 0x63, 0x51, N}, {90, 0x60, 0x52, N},
    {91, 0x6E, 0x53, N},
    {94, 0xE2, 0x56, N},                                             // the 105th key
    {95, 0x7A, 0x57, N}, {96, 0x7B, 0x58, N},                        // F11 F12
    {104, 0x0D, 0x1C, E},                                            // keypad Enter
    {105, 0xA3, 0x1D, E},                                            // right Ctrl
    {106, 0x6F, 0x35, E},                                            // keypad /
    {107, 0x2C, 0x37, E},                                            // Print Screen
    {108, 0xA5, 0x38, E},                                            // right Alt (AltGr)
    // navigation block
    {110, 0x24, 0x47, E}, {111, 0x26, 0x48, E}, {112, 0x21, 0x49, E}, {113, 0x25, 0x4B, E},
    {114, 0x27, 0x4D, E}, {115, 0x23, 0x4F, E}, {116, 0x28, 0x50, E}, {117, 0x22, 0x51, E},
    {118, 0x2D, 0x52, E}, {119, 0x2E, 0x53, E},
    // media
    {121, 0xAD, 0x20, E}, {122, 0xAE, 0x2E, E}, {123, 0xAF, 0x30, E},  // mute, volume - +
    {124, 0xFF, 0x5E, E},                                              // power
    {127, 0x13, 0x45, N},                                              // Pause
    {133, 0x5B, 0x5B, E}, {134, 0x5C, 0x5C, E}, {135, 0x5D, 0x5D, E},  // Win L/R, Menu
    {136, 0xA9, 0x68, E},                                              // browser stop
    {148, 0xB7, 0x21, E},                                              // calculator (app 2)
    {163, 0xB4, 0x6C, E},                                              // mail
    {164, 0xAB, 0x66, E},                                              // favourites
    {165, 0xB6, 0x6B, E},                                              // my computer (app 1)
    {166, 0xA6, 0x6A, E}, {167, 0xA7, 0x69, E},                        // browser back, forward
    {171, 0xB0, 0x19, E}, {172, 0xB3, 0x22, E}, {173, 0xB1, 0x10, E},  // next, play, previous
    {174, 0xB2, 0x24, E},                                              // media stop
    {180, 0xAC, 0x32, E}, {181, 0xA8, 0x67, E},                        // browser home, refresh
    {225, 0xAA, 0x65, E},                                              // browser search
    {234, 0xB5, 0x6D, E},                                              // media select
    // F13..F24
    {191, 0x7C, 0x64, N}, {192, 0x7D, 0x65, N}, {193, 0x7E, 0x66, N}, {194, 0x7F, 0x67, N},
    {195, 0x80, 0x68, N}, {196, 0x81, 0x69, N}, {197, 0x82, 0x6A, N}, {198, 0x83, 0x6B, N},
    {199, 0x84, 0x6C, N}, {200, 0x85, 0x6D, N}, {201, 0x86, 0x6E, N}, {202, 0x87, 0x76, N},
};

struct Index {
    std::array<const TXKeyMapping*, 256> byKeycode{};
};

const Index& index() {
    static const Index idx = [] {
        Index i;
        for (const TXKeyMapping& m : kTable) i.byKeycode[m.xKeycode] = &m;
        return i;
    }();
    return idx;
}

}  // namespace

std::span<const TXKeyMapping> XKeyMapTable() { return kTable; }

std::optional<TXKeyMapping> MapXKeycode(unsigned xKeycode) {
    if (xKeycode > 255) return std::nullopt;
    const TXKeyMapping* m = index().byKeycode[xKeycode];
    if (m == nullptr) return std::nullopt;
    return *m;
}

unsigned XKeycodeForVirtualKey(unsigned vk, bool extended) {
    for (const TXKeyMapping& m : kTable)
        if (m.vk == vk && m.extended == extended) return m.xKeycode;
    return 0;
}

}  // namespace orn::keytap
