// What the monitor's KWin focus script is doing, as the monitor writes it down for
// "ornctl doctor": a small file beside the script in the runtime folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace orn {

inline constexpr const char* kKWinScriptName = "orn-focus-report";
inline constexpr const char* kKWinScriptStateFile = "orn-focus-report.state";

struct KWinScriptState {
    std::string state;           // "script running", "waiting for KWin", ...
    std::int64_t lastReport = 0;  // seconds since the epoch; 0: none yet
};

// $XDG_RUNTIME_DIR/orn/orn-focus-report.state
std::filesystem::path KWinScriptStatePath();
// Empty when no monitor runs the KWin source (no file).
std::optional<KWinScriptState> ReadKWinScriptState(const std::filesystem::path& file = KWinScriptStatePath());

}  // namespace orn
