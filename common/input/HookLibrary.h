// The hook library, loaded once per process and shared by every hook component.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "common/input/EventLoopLink.h"
#include "keytap/KeytapApi.h"

namespace orn {

constexpr const char* kHookLibraryName = "libkeytap.so";

struct THookExports {
    KeytapEnableFn EnableKeyboardHook = nullptr;
    KeytapDisableFn DisableKeyboardHook = nullptr;
    KeytapEnableFn EnableMouseHook = nullptr;
    KeytapDisableFn DisableMouseHook = nullptr;
    KeytapEventFdFn KeytapEventFd = nullptr;
    KeytapDispatchFn KeytapDispatch = nullptr;
    KeytapHeldModifiersFn KeytapHeldModifiers = nullptr;
    KeytapDesktopFn KeytapDesktopState = nullptr;
};

// What became of loading the library.
enum class THookState {
    Loaded,
    Missing,        // no file (reported)
    MissingExport,  // a function is missing (silent)
    NoDisplay,      // no X display to capture (silent)
    // A Wayland session: the X display is XWayland's, which sees no keys while native windows
    // have focus (silent). Windows take their in-window key path.
    WaylandSession,
};

namespace HookLibrary {

// Loads the library on first use (the program folder first, then the private library folder of
// an installed copy, then the system's library search)
// and counts the users; nullptr when it is missing (reported), lacks an export or cannot capture
// on this desktop (both silent). Every successful Acquire needs one Release; the last one
// unloads it. Thread-safe. `state`, when given, receives what became of the attempt.
const THookExports* Acquire(THookState* state = nullptr);
void Release();

// Has `loop` run the library's dispatch whenever callbacks wait. Components that enable hooks
// call it once per hook they hold; the descriptor stays watched while any of them does. Call
// only while holding an Acquire.
void WatchEvents(TEventLoopLink& loop);
void UnwatchEvents(TEventLoopLink& loop);

// Makes Acquire load exactly this file (tests, the scriptable library); empty = normal search.
void SetLibraryFile(std::filesystem::path file);

// Shows "libkeytap.so can not be found!" with the caption "Error"; the programs route it to a
// message box with the error icon. The default writes one line to stderr.
using TErrorReporter = std::function<void(const std::string& text, const std::string& caption)>;
void SetErrorReporter(TErrorReporter reporter);

}  // namespace HookLibrary

}  // namespace orn
