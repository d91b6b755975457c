// The profile sequences that the configuration window and the command line share: making a profile
// the current one, restoring profiles to factory settings, and saving everything. Each program
// adds its own around them (the mouse, the running peers, its display).
#pragma once

#include <array>

#include "common/storage/DMUnit.h"

namespace orn {

// Makes `slot` the current profile and stores it: the settings group and "ProfileID".
void SwitchStoredProfile(TDM& dm, int slot);
// Restores one slot to factory settings (the current slot's working copy too) and marks it
// changed; nothing is saved.
void RestoreProfile(TDM& dm, int slot);
// The same for all five slots.
void RestoreAllProfiles(TDM& dm);
// Saves the settings group, the current profile and every profile to the registry and the
// profile files, so that both agree afterwards.
void SaveAllProfiles(TDM& dm);
// Saves only the slots marked in `slots` to the registry and their profile files; the other
// slots and the settings stay as stored (another program may have stored them meanwhile).
void SaveProfiles(TDM& dm, const std::array<bool, kProfileSlots>& slots);

}  // namespace orn
