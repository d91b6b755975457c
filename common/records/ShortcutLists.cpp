/*
 * Builds six fixed 50-entry shortcut tables once, on first use, from three short source lists, and
 * copies single entries out of them by index. Each source entry yields two records: a combo-key
 * record with the virtual key, extended flag and capture-layout modifier, and a HID record whose
 * key comes from GetHIDCode and whose modifier uses HID bits. Entries past the end of a source
 * list stay zero from value-initialisation.
 */
#include "common/records/ShortcutLists.h"

#include <array>

#include "common/records/KeyCode.h"

namespace orn {

namespace {

struct Lists {
    std::array<TCOMBOKEYINFO, kShortcutListSize> editCombo{}, windowCombo{}, mediaCombo{};
    std::array<THID_CODE_INFO, kShortcutListSize> editHid{}, windowHid{}, mediaHid{};
};

// captureMod and hidMod hold the same modifier in two bit layouts: Ctrl is 2 for TCOMBOKEYINFO and
// 1 for THID_CODE_INFO, as kEdit shows, and Alt is 1 and 4, as the first two kWindow entries show.
struct Shortcut {
    Word vk;
    Word ext;
    Word captureMod;  // capture layout
    Word hidMod;      // HID layout
};

constexpr Shortcut kEdit[] = {
    {'X', 0, 2, 1}, {'C', 0, 2, 1}, {'V', 0, 2, 1}, {'A', 0, 2, 1},
    {'F', 0, 2, 1}, {'N', 0, 2, 1}, {'P', 0, 2, 1}, {'S', 0, 2, 1},
};
constexpr Shortcut kWindow[] = {
    {9, 0, 1, 4}, {115, 0, 1, 4}, {'E', 0, 8, 8}, {'R', 0, 8, 8}, {'D', 0, 8, 8}, {'L', 0, 8, 8},
};
constexpr Shortcut kMedia[] = {
    {179, 1, 0, 0}, {178, 1, 0, 0}, {177, 1, 0, 0}, {176, 1, 0, 0},
    {175, 1, 0, 0}, {174, 1, 0, 0}, {173, 1, 0, 0}, {181, 1, 0, 0},
};

// Copies src into slots 0..N-1 of both arrays; N has to stay at or below kShortcutListSize, and
// the lists here hold at most 8.
template <std::size_t N>
void fill(const Shortcut (&src)[N], std::array<TCOMBOKEYINFO, kShortcutListSize>& combo,
          std::array<THID_CODE_INFO, kShortcutListSize>& hid) {
    for (std::size_t i = 0; i < N; ++i) {
        const Shortcut& s = src[i];
        combo[i] = TCOMBOKEYINFO{s.vk, s.ext, 0, 0, s.captureMod};
        hid[i] = THID_CODE_INFO{static_cast<Word>(GetHIDCode(s.vk, s.ext)), 0, s.hidMod};
    }
}

const Lists& lists() {
    // A function-local static built by a lambda is initialised exactly once, even with concurrent
    // first calls, so every getter sees the finished tables.
    static const Lists l = [] {
        Lists r;
        fill(kEdit, r.editCombo, r.editHid);
        fill(kWindow, r.windowCombo, r.windowHid);
        fill(kMedia, r.mediaCombo, r.mediaHid);
        return r;
    }();
    return l;
}

template <class T>
void copyEntry(const std::array<T, kShortcutListSize>& list, int index, T& entry) {
    // A negative index or one of 50 or more is ignored and entry keeps whatever the caller put in
    // it.
    if (index >= 0 && index < kShortcutListSize) entry = list[static_cast<std::size_t>(index)];
}

}  // namespace

void GetMediaHIDCodeInfo(int index, THID_CODE_INFO& entry) { copyEntry(lists().mediaHid, index, entry); }
void GetEditComboKeyInfo(int index, TCOMBOKEYINFO& entry) { copyEntry(lists().editCombo, index, entry); }
void GetWindowComboKeyInfo(int index, TCOMBOKEYINFO& entry) { copyEntry(lists().windowCombo, index, entry); }
void GetEditHIDCodeInfo(int index, THID_CODE_INFO& entry) { copyEntry(lists().editHid, index, entry); }
void GetWindowHIDCodeInfo(int index, THID_CODE_INFO& entry) { copyEntry(lists().windowHid, index, entry); }
void GetMediaComboKeyInfo(int index, TCOMBOKEYINFO& entry) { copyEntry(lists().mediaCombo, index, entry); }

}  // namespace orn
