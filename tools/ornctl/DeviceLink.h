// The device side of ornctl, for command groups that also reach the mouse.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/device/DeviceProtocol.h"
#include "common/device/DeviceTransaction.h"
#include "common/apply/ApplySequence.h"
#include "common/device/MouseAccess.h"

#include "tools/ornctl/CommandTable.h"

namespace orn::ornctl {

// Removes every "--trace" from args; returns whether there was one.
bool takeTraceOption(std::vector<std::string>& args);
// Takes the mouse for the whole command (other programs wait for it, and it for them); throws
// ExitError naming the program that holds it past the wait. Take it before the store is read,
// so that what is read is not changed by a transaction still running.
std::unique_ptr<DeviceTransaction> HoldMouse();
struct SwitchWrite {
    MouseAccessReport access;
    std::optional<FailedWrites> refused;  // set when the mouse was reached: the reports it refused
};
// Writes the active profile to the mouse as a profile button does (active-profile byte, then
// command 1). Prints each report when `trace`.
SwitchWrite WriteSwitchToMouse(Context& ctx, int slot, bool trace);
// "N reports failed ..." and the reports' names, on the error stream.
void ReportFailedWrites(Context& ctx, const std::vector<std::string>& names);
// The read-back's outcome: a line on the output when it agreed or could not read, the blocks
// that differ on the error stream.
void ReportVerification(Context& ctx, ApplyVerification verification, const std::vector<std::string>& differing,
                        const std::string& unreadable);
// Tells the running programs what was stored: the monitor reloads the profiles (0x1B7B with the
// active profile, waited for a bounded time) and the configuration window follows the store
// (posted); a program that does not run is no error.
void NotifyRunningPrograms(int profileIndex);

}  // namespace orn::ornctl
