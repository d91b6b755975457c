/*
 * Shared profile sequences built only from TDM calls and the ProfileID value; the functions keep
 * no state, and the order of the calls is what each one adds.
 */
#include "common/storage/ProfileSession.h"

#include "common/storage/ProfileIdValue.h"

namespace orn {

void SwitchStoredProfile(TDM& dm, int slot) {
    dm.SwitchToProfile(slot);
    dm.SaveBackAllProfileSettingInfo();
    // The cast is unchecked: the writer refuses slots above 4, and a negative int becomes a large
    // value that is refused too.
    WriteProfileIDValue(dm.Store(), static_cast<std::uint32_t>(slot));
}

void RestoreProfile(TDM& dm, int slot) {
    // The current slot is reset through its working copy, and the other slots directly.
    if (slot == dm.FProfileIndex)
        dm.RestoreCurrentProfileInfoToDefault();
    else
        dm.RestoreProfileInfoToDefault(slot);
}

void RestoreAllProfiles(TDM& dm) { dm.RestoreAllProfileInfoToDefault(); }

void SaveAllProfiles(TDM& dm) {
    dm.SaveBackAllProfileSettingInfo();
    dm.SaveCurrentProfileInfoToRegistry();
    dm.SaveBackAllProfileInfo();
    dm.SaveBackAllProfileInfoToFile();
}

void SaveProfiles(TDM& dm, const std::array<bool, kProfileSlots>& slots) {
    for (int s = 0; s < kProfileSlots; ++s) {
        if (!slots[static_cast<std::size_t>(s)]) continue;
        // Each marked slot goes first to the registry, then its component's stream to its file.
        dm.SaveProfileInfoToRegistry(s);
        dm.ProfileComponent(s)->SaveStreamToFile();
    }
}

}  // namespace orn
