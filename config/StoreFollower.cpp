/*
 * Keeps, for each slot, the stored bytes the window's copy came from in base_, and compares them
 * with the store and with the shown copy. plan reads every slot's stored bytes and decides through
 * followStored; take and keep move base_ forward once a decision is made; followCurrent reloads
 * the group record and switches the working profile. remember or rememberAll must follow every
 * point at which the window's copies become the stored ones, otherwise later edits are misjudged.
 */
#include "config/StoreFollower.h"

#include <algorithm>

namespace orn {

FollowAction followStored(std::span<const std::uint8_t> base, std::span<const std::uint8_t> stored,
                          std::span<const std::uint8_t> shown) {
    auto same = [](std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
        return std::ranges::equal(a, b);
    };
    // For example, with base A: stored B and shown A give Reload, stored B and shown C give Ask,
    // and stored equal to shown or to A gives None.
    if (same(stored, shown) || same(stored, base)) return FollowAction::None;
    return same(shown, base) ? FollowAction::Reload : FollowAction::Ask;
}

StoreFollower::StoreFollower(TDM& dm) : dm_(dm) { rememberAll(); }

void StoreFollower::rememberAll() {
    // The constructor calls this, so each base starts as the copy that was just loaded.
    for (int s = 0; s < kProfileSlots; ++s) base_[static_cast<std::size_t>(s)] = dm_.FProfileGroup[s]->MemoryStream();
}

void StoreFollower::remember(int slot) {
    base_[static_cast<std::size_t>(slot)] = dm_.FProfileGroup[slot]->MemoryStream();
}

std::optional<std::vector<std::uint8_t>> StoreFollower::storedBytes(int slot) const {
    const TuiProfile& c = *dm_.FProfileGroup[slot];
    // A slot without a key path or file name has nothing to read; plan then leaves it at None.
    if (c.KeyPath().empty() || c.FileName().empty()) return std::nullopt;
    return dm_.Store().readBinary(c.KeyPath(), c.FileName(), c.RootKey());
}

StoreFollower::Plan StoreFollower::plan() const {
    Plan p;
    for (int s = 0; s < kProfileSlots; ++s) {
        const auto i = static_cast<std::size_t>(s);
        auto stored = storedBytes(s);
        if (!stored) continue;  // nothing stored: nothing newer than the window's copy
        p.actions[i] = followStored(base_[i], *stored, dm_.FProfileGroup[s]->MemoryStream());
        p.stored[i] = std::move(*stored);
    }
    return p;
}

bool StoreFollower::edited(int slot) const {
    return !std::ranges::equal(base_[static_cast<std::size_t>(slot)], dm_.FProfileGroup[slot]->MemoryStream());
}

void StoreFollower::take(int slot, const std::vector<std::uint8_t>& stored) {
    dm_.FProfileGroup[slot]->MemoryStream() = stored;
    // When the slot is the current one, the working copy is refreshed from the new bytes too.
    if (slot == dm_.FProfileIndex) dm_.ReadCurrentProfileInfo();
    // What another program stored may not be on the mouse yet: the next apply writes it.
    dm_.FProfileChanged[static_cast<std::size_t>(slot)] = true;
    // Later plans compare against what was just taken, so the same stored copy does not trigger a
    // reload again.
    base_[static_cast<std::size_t>(slot)] = stored;
}

void StoreFollower::keep(int slot, const std::vector<std::uint8_t>& stored) {
    // Only the base moves; the shown copy keeps its edits and still differs, so edited stays true,
    // and the same stored copy later gives None instead of asking again.
    base_[static_cast<std::size_t>(slot)] = stored;
}

bool StoreFollower::followCurrent() {
    // Loading the group sets the index alone; the working copy still is the one shown.
    const int shown = dm_.FProfileIndex;
    dm_.LoadProfileGroupSettingInfoFromRegistry();
    dm_.LoadAllProfileInfoFromRegistry();
    dm_.FProfileIndex = shown;
    const int stored = dm_.FAllProfileSettingInfo.CurrentGame;
    // A stored index equal to the shown one, or out of range, is overwritten with the shown index,
    // and no switch takes place.
    if (stored == shown || !TDM::IsProfileIndexInRange(stored)) {
        dm_.FAllProfileSettingInfo.CurrentGame = static_cast<Word>(shown);
        return false;
    }
    dm_.SwitchToProfile(stored);
    return true;
}

}  // namespace orn
