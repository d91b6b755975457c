// The programs' side of the hook library's error report: a message box, where the core (which
// has no Qt) would only write to standard error.
#pragma once

namespace orn::ui {

// From now on a hook library that cannot be found is reported in a modal message box with the
// text "libkeytap.so can not be found!", the caption "Error" and the error icon. Call once at
// start-up, before the first TuiHook is created.
void ShowHookLibraryErrorsInMessageBox();

}  // namespace orn::ui
