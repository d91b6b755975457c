// devices, apply: the mouse itself. "--trace" prints every report sent and received.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <ostream>

#include "common/device/DeviceProtocol.h"
#include "common/device/MouseAccess.h"
#include "common/desktop/PointerSettings.h"
#include "common/device/TuiHIDData.h"
#include "common/device/TuiThread.h"
#include "common/storage/DMUnit.h"
#include "common/apply/ApplySequence.h"
#include "tools/ornctl/CommandTable.h"
#include "tools/ornctl/DeviceLink.h"
#include "tools/ornctl/JsonOutput.h"

#if ORN_HAVE_MACROS
#include "macros/MacroBinding.h"
#include "macros/MacroFirstStart.h"
#include "macros/uiMacroSetClass.h"
#endif
#if ORN_HAVE_MESSAGING
#include "common/ui/messaging/WindowChannel.h"
#include "common/ui/messaging/WindowMessages.h"
#endif

namespace orn::ornctl {

namespace {

// Shown whenever opening an interface fails with a permission error.
constexpr const char* kUdevFix =
    "install the udev rule 70-orn-mouse.rules into /etc/udev/rules.d (or /usr/lib/udev/rules.d), then run "
    "'udevadm control --reload' and 'udevadm trigger' as root and plug the mouse in again";

std::string hex(std::span<const Byte> bytes) {
    // Trailing zero padding is summarised so that a 1024-byte report stays readable.
    std::size_t used = bytes.size();
    while (used > 1 && bytes[used - 1] == 0) --used;
    std::string s;
    // Room for a space, two hex digits and the terminating zero.
    char b[4];
    for (std::size_t i = 0; i < used; ++i) {
        std::snprintf(b, sizeof b, i ? " %02X" : "%02X", bytes[i]);
        s += b;
    }
    if (used < bytes.size()) s += " (+" + std::to_string(bytes.size() - used) + " zero bytes)";
    return s;
}

void attachTrace(TuiHIDData& hid, std::ostream& out) {
    // The lambda holds the stream by reference, so the stream must outlive hid and every report it
    // traces.
    hid.Trace = [&out](TuiHIDData::TraceKind k, const std::string& path, std::span<const Byte> bytes) {
        // Any kind not named here is printed as an input report.
        const char* kind = k == TuiHIDData::TraceKind::SetFeature   ? "SET"
                           : k == TuiHIDData::TraceKind::GetFeature ? "GET"
                           : k == TuiHIDData::TraceKind::Output     ? "OUT"
                                                                    : "IN";
        out << kind << " " << path << ": " << hex(bytes) << "\n";
    };
}

std::string usageText(USAGE_AND_PAGE u) {
    char b[16];
    // The usage page comes first, each value as four uppercase hex digits, as in FFA0:0001.
    std::snprintf(b, sizeof b, "%04X:%04X", u.UsagePage, u.Usage);
    return b;
}

int devices(Context& ctx, std::vector<std::string> args) {
    // The options are removed first, because expectArgs would otherwise reject them as unknown.
    const bool trace = takeTraceOption(args);
    const bool json = takeJsonOption(args);
    const bool verbose = std::erase(args, std::string("--verbose")) > 0;
    expectArgs("devices [--json] [--verbose] [--trace]", args, 0, 0);
    TuiHIDData hid;
    // With --json, the trace goes to the error stream so that the output stays a single JSON line.
    if (trace) attachTrace(hid, json ? ctx.err : ctx.out);
    const USAGE_AND_PAGE pair = MouseCollection();
    const auto found = hid.interfacesWith(pair);
    Json j = jsonObject();
    j["collection"] = usageText(pair);
    j["devices"] = Json::array();
    // With --json, an absent mouse still prints the object, with an empty "devices" array.
    if (found.empty() && !json) {
        ctx.out << kNoMouseText << "\n";
        if (verbose) ctx.out << "No HID interface with the vendor collection " << usageText(pair) << " is present.\n";
        // No mouse is not a failure. The exit code is 0 here and after the listing, even when no
        // interface could be opened.
        return kExitOk;
    }
    for (const auto& i : found) {
        int error = 0;
        // Each interface is opened only to learn whether it can be; the error number from a failed
        // open feeds both the message and the permission test.
        const bool opens = hid.transport().open(i.info.path, error) != nullptr;
        // Only EACCES and EPERM count as a permission problem, the case kUdevFix addresses.
        const bool permission = !opens && (error == EACCES || error == EPERM);
        if (json) {
            j["devices"].push_back({{"path", i.info.path},
                                    {"hardware_ids", i.info.hardwareIds},
                                    {"opens", opens},
                                    {"error", opens ? Json(nullptr) : Json(std::strerror(error))},
                                    {"fix", permission ? Json(kUdevFix) : Json(nullptr)}});
            continue;
        }
        ctx.out << i.info.path << "\n  collection " << usageText(pair) << "\n  hardware IDs:";
        for (const auto& id : i.info.hardwareIds) ctx.out << " " << id;
        ctx.out << "\n  " << (opens ? "can be opened" : "cannot be opened: " + std::string(std::strerror(error)));
        if (permission) ctx.out << "\n  fix: " << kUdevFix;
        ctx.out << "\n";
    }
    if (json) printJson(ctx, j);
    return kExitOk;
}

// A value outside the listed ones gives an empty string.
const char* outcomeName(ApplyOutcome o) {
    switch (o) {
        case ApplyOutcome::Applied: return "applied";
        case ApplyOutcome::MouseAbsent: return "mouse_absent";
        case ApplyOutcome::MouseNotOpened: return "mouse_not_opened";
        case ApplyOutcome::MouseBusy: return "mouse_busy";
        case ApplyOutcome::Refused: return "refused";
        case ApplyOutcome::WritesFailed: return "writes_failed";
        case ApplyOutcome::Mismatch: return "mismatch";
    }
    return "";
}

const char* verificationName(ApplyVerification v) {
    switch (v) {
        case ApplyVerification::NotRun: return "not_run";
        case ApplyVerification::Verified: return "verified";
        case ApplyVerification::NotVerified: return "not_verified";
        case ApplyVerification::Differs: return "differs";
    }
    return "";
}

// active_profile is one-based, so stored index 0 prints 1. Empty strings become JSON null, and
// pointer_settings is null when the pointer step did not run.
Json applyJson(const ApplyResult& r, int activeProfile, const std::string& warning) {
    Json j = jsonObject();
    j["outcome"] = outcomeName(r.outcome);
    j["active_profile"] = activeProfile + 1;
    j["verification"] = verificationName(r.verification);
    j["mismatches"] = r.mismatches;
    j["unverified_reason"] = r.unverifiedReason.empty() ? Json(nullptr) : Json(r.unverifiedReason);
    j["failed_reports"] = r.failedReports;
    j["message"] = warning.empty() ? Json(nullptr) : Json(warning);
    Json desktop = jsonObject();
    desktop["desktop"] = r.pointer.desktop.empty() ? Json(nullptr) : Json(r.pointer.desktop);
    desktop["applied"] = r.pointer.applied;
    desktop["not_taken"] = r.pointer.notTaken;
    desktop["limits"] = r.pointer.limits.empty() ? Json(nullptr) : Json(r.pointer.limits);
    j["pointer_settings"] = r.pointer.ran ? desktop : Json(nullptr);
    return j;
}

}  // namespace

// Without ORN_HAVE_MESSAGING this does nothing.
void NotifyRunningPrograms([[maybe_unused]] int profileIndex) {
#if ORN_HAVE_MESSAGING
    // The monitor reloads as after the window's apply; the window follows what is stored.
    if (const auto w = findWindow(kMonitorClass, ""))
        sendMessage(*w, {kMsgProfilesChanged, 1, profileIndex});
    // Only the monitor gets a sent message; the configuration window gets a posted one, so the
    // call does not wait for the window.
    if (const auto w = findWindow(kConfigClass, "")) postMessage(*w, {kMsgStoreChanged, 0, profileIndex});
#endif
}

namespace {

int apply(Context& ctx, std::vector<std::string> args) {
    const bool trace = takeTraceOption(args);
    const bool json = takeJsonOption(args);
    const bool all = std::erase(args, std::string("--all")) > 0;
    // --no-verify turns verification off; each flag is erased so that expectArgs sees only what is
    // left.
    const bool verify = std::erase(args, std::string("--no-verify")) == 0;
    expectArgs("apply [--all] [--no-verify] [--json] [--trace]", args, 0, 0);
    TDM& dm = ctx.dm();
    // Marking every slot changed before ApplyToDevice makes it write all profiles, not only the
    // edited ones.
    if (all)
        for (int i = 0; i < kProfileSlots; ++i) dm.SetProfileChanged(i, true);

    TuiHIDData hid;
    if (trace) attachTrace(hid, json ? ctx.err : ctx.out);
    // The pointer speed, wheel speed, acceleration and double-click time handed to ApplyTarget are
    // taken from the current profile.
    const TMOUSECONFIGINFO& c = dm.FCurrentProfileInfo.ConfigInfo;
    ApplyTarget target{dm, hid, {c.PointerSpeed, c.VWheelSpeed, c.PointerAcceleration}, systemDesktopSettingsSink(),
                       verify};
    target.doubleClickTime = c.DoubleClickSpeed;

    ApplyHooks hooks;
    std::string warning;
    // Only the last warning text is kept. It is printed for a failed apply, or put in the JSON
    // "message".
    hooks.showWarning = [&](const std::string&, const std::string& text) { warning = text; };
    hooks.notifyMonitor = NotifyRunningPrograms;
#if ORN_HAVE_MACROS
    TuiMacroSetClass macroSets;
    OpenMacroDatabase(macroSets, dm);
    TMacroBinding binding(dm, macroSets);
    hooks.rebindMacros = [&] {
        // Told here, so that the warning of a refused apply stays the one printed at the end.
        const std::string lost = UnboundButtonsMessage(binding.Rebind().Disabled);
        if (!lost.empty()) ctx.out << "Note: " << lost << "\n";
        return std::string();
    };
    hooks.saveMacroDatabase = [&] { macroSets.SaveMacroSetDB(); };
    hooks.macroList = [&] { return macroSets.CurrentMacroKeyInfoList(); };
#endif
    // The whole sequence runs inside ApplyToDevice; the result then drives either the JSON or the
    // text output.
    const ApplyResult result = ApplyToDevice(target, hooks);
    if (json) {
        printJson(ctx, applyJson(result, dm.FProfileIndex, warning));
        // In JSON form every outcome but Applied exits 1, including Mismatch and WritesFailed.
        return result.outcome == ApplyOutcome::Applied ? kExitOk : kExitFailure;
    }
    if (const std::string desktop = DescribePointerOutcome(result.pointer); !desktop.empty())
        ctx.out << "Desktop: " << desktop << "\n";
    // These four outcomes end the command with the warning on the error stream and exit 1. When
    // the mouse could not be opened, the per-interface open failures are added.
    if (result.outcome == ApplyOutcome::MouseAbsent || result.outcome == ApplyOutcome::Refused ||
        result.outcome == ApplyOutcome::MouseNotOpened || result.outcome == ApplyOutcome::MouseBusy) {
        ctx.err << warning << "\n";
        if (result.outcome == ApplyOutcome::MouseNotOpened) ctx.err << DescribeOpenFailures(hid.LastOpenFailures());
        return kExitFailure;
    }
    // Mismatch and WritesFailed skip this line but still reach the verification report below.
    if (result.outcome == ApplyOutcome::Applied)
        ctx.out << "Applied to the mouse; active profile: Profile" << dm.FProfileIndex + 1 << "\n";
    ReportVerification(ctx, result.verification, result.mismatches, result.unverifiedReason);
    if (result.outcome == ApplyOutcome::WritesFailed) {
        ReportFailedWrites(ctx, result.failedReports);
        return kExitFailure;
    }
    // Mismatch ends here with exit 1, after ReportVerification has named the differing blocks.
    return result.outcome == ApplyOutcome::Applied ? kExitOk : kExitFailure;
}

// devices passes false for startsManager, so listing interfaces never starts the profile manager;
// apply keeps the default and runs it first.
const RegisterCommands kDeviceCommands{
    {{"devices"}, "[--json] [--verbose] [--trace]", "List the HID interfaces that have the mouse's vendor collection",
     "Shows each interface's path, the collection as usage page and usage (FFA0:0001), its hardware\n"
     "IDs as \"IncludeHIDDeviceList\" in config.ini names them, and whether it can be opened.\n"
     "Running emulated mice (ornmouse-emu) are listed beside real devices.\n"
     "  --json     one JSON object (see ornctl(1))\n"
     "  --verbose  with no mouse, also name the collection that was looked for",
     [](Context& c, const auto& a) { return devices(c, a); }, false},
    {{"apply"}, "[--all] [--no-verify] [--json] [--trace]", "Save everything and write the changed profiles, macros and time to the mouse",
     "Runs the configuration program's apply: saves the profiles and settings, hands the pointer\n"
     "settings to the desktop, then writes every changed profile, the macros in use, the time and\n"
     "the active profile to the mouse. Then it reads back every block written and compares it with\n"
     "the bytes sent.\n"
     "  --all        mark all five profiles changed first, so that every profile is written\n"
     "  --no-verify  leave out the read-back\n"
     "  --json       one JSON object (see ornctl(1)); --trace then prints on the error stream\n"
     "  --trace      print each report sent to and received from the mouse in hex\n"
     "Exit status 1 when no mouse is connected (everything is saved all the same), when the\n"
     "mouse refuses a report (every other report is still sent, and the refused ones are named),\n"
     "and when the mouse holds a block differently from what was sent (the block is named, and its\n"
     "profile stays marked changed so that the next apply sends it again). A read the mouse does\n"
     "not answer leaves the apply \"not verified\", which is no failure.",
     [](Context& c, const auto& a) { return apply(c, a); }},
};

}  // namespace

// std::erase removes every copy, so "--trace --trace" counts once.
bool takeTraceOption(std::vector<std::string>& args) { return std::erase(args, std::string("--trace")) > 0; }

std::unique_ptr<DeviceTransaction> HoldMouse() {
    auto hold = std::make_unique<DeviceTransaction>();
    // The returned object keeps the mouse for as long as it lives. When the mouse could not be
    // taken, the command ends with exit 1 and the busy text.
    if (!hold->held()) throw ExitError(kExitFailure, hold->busyText());
    return hold;
}

SwitchWrite WriteSwitchToMouse(Context& ctx, int slot, bool trace) {
    TuiHIDData hid;
    // Unlike devices and apply, this trace always goes to the output stream.
    if (trace) attachTrace(hid, ctx.out);
    // The burst lives until the function returns, so it spans both the access check and the write.
    const TuiHIDData::Burst burst(hid);
    const MouseAccessReport access = CheckMouseAccess(hid);
    // When the mouse is not ready nothing is written, and refused stays empty, which tells the
    // caller the mouse was not reached.
    if (access.access != MouseAccess::Ready) return {access, std::nullopt};
    return {access, WriteActiveProfileToDevice(hid, slot)};
}

void ReportVerification(Context& ctx, ApplyVerification verification, const std::vector<std::string>& differing,
                        const std::string& unreadable) {
    switch (verification) {
        // No read-back ran, so nothing is printed.
        case ApplyVerification::NotRun: break;
        case ApplyVerification::Verified: ctx.out << "Verified: the mouse holds every block as sent.\n"; break;
        case ApplyVerification::NotVerified:
            ctx.out << "Not verified: the mouse did not answer the read of " << unreadable << "\n";
            break;
        case ApplyVerification::Differs:
            // Agreement and unreadable reads go to the output, differences to the error stream:
            // first the count, then one block per indented line.
            ctx.err << "Applied, but the mouse holds " << differing.size() << (differing.size() == 1 ? " block" : " blocks")
                    << " differently from what was sent (its profile stays marked changed):\n";
            for (const auto& d : differing) ctx.err << "  " << d << "\n";
            break;
    }
}

void ReportFailedWrites(Context& ctx, const std::vector<std::string>& names) {
    // The count's noun agrees with it ("1 report", "2 reports"), and each refused report follows
    // on its own indented line.
    ctx.err << names.size() << (names.size() == 1 ? " report" : " reports")
            << " failed; the mouse refused (every other report was sent):\n";
    for (const auto& n : names) ctx.err << "  " << n << "\n";
}

}  // namespace orn::ornctl
