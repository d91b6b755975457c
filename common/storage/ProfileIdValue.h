// The DWORD "ProfileID" under "software\OrnTZ740gmmouse": the active profile slot 0..4, kept for
// outside readers. It is written only when that key already exists; nothing creates it.
#pragma once

#include <cstdint>

#include "common/storage/RegistryStore.h"

namespace orn {

inline constexpr const char* kProfileIdValueName = "ProfileID";

// Returns whether the value was written; a slot above 4 is never written.
bool WriteProfileIDValue(RegistryStore& store, std::uint32_t slot);

}  // namespace orn
