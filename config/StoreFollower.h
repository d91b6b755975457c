// How the configuration window follows what other programs (ornctl) store meanwhile: it remembers
// the stored bytes each profile slot was loaded from, and when told that the store changed it
// compares three copies per slot (remembered, stored now, shown) to decide. Plain C++, no Qt.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "common/storage/DMUnit.h"

namespace orn {

enum class FollowAction {
    None,    // the store holds what the window holds, or what it was loaded from
    Reload,  // stored anew and not edited here: the window takes the stored copy
    Ask,     // stored anew and edited here: the window keeps its edits until the user chooses
};

// The decision for one slot: `base` the stored bytes the window's copy came from, `stored` the
// bytes stored now, `shown` the window's copy with its edits.
FollowAction followStored(std::span<const std::uint8_t> base, std::span<const std::uint8_t> stored,
                          std::span<const std::uint8_t> shown);

class StoreFollower {
public:
    explicit StoreFollower(TDM& dm);

    // The window's copies are what is stored: after loading, an apply or a save.
    void rememberAll();
    // The same for one slot that was stored alone (a loaded profile file).
    void remember(int slot);

    struct Plan {
        std::array<FollowAction, kProfileSlots> actions{};
        std::array<std::vector<std::uint8_t>, kProfileSlots> stored;
        int current = 0;  // the current profile as stored
    };
    // Reads the store and decides for every slot.
    Plan plan() const;
    // Whether the window's copy of `slot` differs from the stored bytes it came from.
    bool edited(int slot) const;

    // Takes the stored copy of `slot` (the working copy too when it is the current slot).
    void take(int slot, const std::vector<std::uint8_t>& stored);
    // Keeps the window's edits of `slot` over the stored copy: the next apply stores them.
    void keep(int slot, const std::vector<std::uint8_t>& stored);
    // Reloads the settings group and the all-settings record and switches the working copy to
    // the stored current profile when it differs; true when it switched. Edits of the profile it
    // leaves stay in that profile's copy.
    bool followCurrent();

private:
    std::optional<std::vector<std::uint8_t>> storedBytes(int slot) const;
    TDM& dm_;
    std::array<std::vector<std::uint8_t>, kProfileSlots> base_;
};

}  // namespace orn
