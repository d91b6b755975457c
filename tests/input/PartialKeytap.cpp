// A hook library with one export missing.
#include "keytap/KeytapApi.h"

KEYTAP_EXPORT std::int32_t EnableKeyboardHook(KeytapCallback, void*, std::int32_t) { return 1; }
KEYTAP_EXPORT void DisableKeyboardHook() {}
KEYTAP_EXPORT std::int32_t EnableMouseHook(KeytapCallback, void*, std::int32_t) { return 1; }
KEYTAP_EXPORT int KeytapEventFd() { return 0; }
KEYTAP_EXPORT void KeytapDispatch() {}
