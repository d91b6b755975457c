#include "common/storage/ProfileIdValue.h"

#include "common/storage/ConfigOptions.h"

namespace orn {

bool WriteProfileIDValue(RegistryStore& store, std::uint32_t slot) {
    if (slot > 4) return false;
    // With create false, a missing key returns false, so this function never creates the key.
    if (!store.openKey(kProfileIdKey, false)) return false;
    store.writeDword(kProfileIdKey, kProfileIdValueName, slot);
    return true;
}

}  // namespace orn
