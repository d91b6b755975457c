/*
 * Reads the monitor's KWin script state file, line by line, into its state text and its last
 * report time.
 */
#include "common/desktop/KWinScriptState.h"

#include <fstream>

#include "common/storage/Paths.h"

namespace orn {

std::filesystem::path KWinScriptStatePath() { return runtimeFolder() / "orn" / kKWinScriptStateFile; }

std::optional<KWinScriptState> ReadKWinScriptState(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) return std::nullopt;
    KWinScriptState s;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("state=", 0) == 0) s.state = line.substr(6);
        if (line.rfind("last-report=", 0) == 0) {
            try {
                // A value that stoll rejects or cannot hold reads as 0, the same as no report; a
                // later line with the same key wins.
                s.lastReport = std::stoll(line.substr(12));
            } catch (const std::exception&) {
                s.lastReport = 0;
            }
        }
    }
    return s;
}

}  // namespace orn
