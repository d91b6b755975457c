// devices, apply: the mouse itself. "--trace" prints every report sent and received.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <ostream>

#include "common/device/DeviceProtocol.h"
#include "common/device/PointerSettings.h"
#include "common/device/TuiHIDData.h"
#include "common/device/TuiThread.h"
#include "common/storage/DMUnit.h"
#include "config/ApplySequence.h"
#include "tools/ornctl/CommandTable.h"
#include "tools/ornctl/DeviceLink.h"

#if ORN_HAVE_MACROS
#include "macros/MacroFirstStart.h"
#include "macros/uiMacroSetClass.h"
#endif
#if ORN_HAVE_MESSAGING
#include "common/ui/messaging/WindowChannel.h"
#include "common/ui/messaging/WindowMessages.h"
#endif

namespace orn::ornctl {

namespace {

constexpr const char* kUdevFix =
    "install the udev rule 70-orn-mouse.rules into /etc/udev/rules.d (or /usr/lib/udev/rules.d), then run "
    "'udevadm control --reload' and 'udevadm trigger' as root and plug the mouse in again";

std::string hex(std::span<const Byte> bytes) {
    // Trailing zero padding is summarised so that a 1024-byte report stays readable.
    std::size_t used = bytes.size();
    while (used > 1 && bytes[used - 1] == 0) --used;
    std::string s;
    char b[4];
    for (std::size_t i = 0; i < used; ++i) {
        std::snprintf(b, sizeof b, i ? " %02X" : "%02X", bytes[i]);
        s += b;
    }
    if (used < bytes.size()) s += " (+" + std::to_string(bytes.size() - used) + " zero bytes)";
    return s;
}

void attachTrace(TuiHIDData& hid, std::ostream& out) {
    hid.Trace = [&out](TuiHIDData::TraceKind k, const std::string& path, std::span<const Byte> bytes) {
        const char* kind = k == TuiHIDData::TraceKind::SetFeature   ? "SET"
                           : k == TuiHIDData::TraceKind::GetFeature ? "GET"
                           : k == TuiHIDData::TraceKind::Output     ? "OUT"
                                                                    : "IN";
        out << kind << " " << path << ": " << hex(bytes) << "\n";
    };
}

std::string usageText(USAGE_AND_PAGE u) {
    char b[16];
    std::snprintf(b, sizeof b, "%04X:%04X", u.UsagePage, u.Usage);
    return b;
}

int devices(Context& ctx, std::vector<std::string> args) {
    takeTraceOption(args);
    expectArgs("devices [--trace]", args, 0, 0);
    TuiHIDData hid;
    const USAGE_AND_PAGE pair = MouseCollection();
    const auto found = hid.interfacesWith(pair);
    if (found.empty()) {
        ctx.out << "No HID interface with the vendor collection " << usageText(pair) << " is present.\n";
        return kExitOk;
    }
    for (const auto& i : found) {
        ctx.out << i.info.path << "\n  collection " << usageText(pair) << "\n  hardware IDs:";
        for (const auto& id : i.info.hardwareIds) ctx.out << " " << id;
        int error = 0;
        const bool opens = hid.transport().open(i.info.path, error) != nullptr;
        ctx.out << "\n  " << (opens ? "can be opened" : "cannot be opened: " + std::string(std::strerror(error)));
        if (!opens && (error == EACCES || error == EPERM)) ctx.out << "\n  fix: " << kUdevFix;
        ctx.out << "\n";
    }
    return kExitOk;
}

}  // namespace

void NotifyRunningPrograms([[maybe_unused]] int profileIndex) {
#if ORN_HAVE_MESSAGING
    // The monitor reloads as after the window's apply; the window follows what is stored.
    if (const auto w = findWindow(kMonitorClass, ""))
        sendMessage(*w, {kMsgProfilesChanged, 1, profileIndex});
    if (const auto w = findWindow(kConfigClass, "")) postMessage(*w, {kMsgStoreChanged, 0, profileIndex});
#endif
}

namespace {

int apply(Context& ctx, std::vector<std::string> args) {
    const bool trace = takeTraceOption(args);
    const bool all = std::erase(args, std::string("--all")) > 0;
    expectArgs("apply [--all] [--trace]", args, 0, 0);
    TDM& dm = ctx.dm();
    if (all)
        for (int i = 0; i < kProfileSlots; ++i) dm.SetProfileChanged(i, true);

    TuiHIDData hid;
    if (trace) attachTrace(hid, ctx.out);
    const TMOUSECONFIGINFO& c = dm.FCurrentProfileInfo.ConfigInfo;
    // Settings the desktop cannot take are told after the apply (they arrive from the worker).
    auto notes = std::make_shared<std::vector<std::string>>();
    auto notesLock = std::make_shared<std::mutex>();
    auto sink = systemDesktopSettingsSink([notes, notesLock](const std::string& text) {
        std::lock_guard lock(*notesLock);
        notes->push_back(text);
    });
    ApplyTarget target{dm, hid, {c.PointerSpeed, c.VWheelSpeed, c.PointerAcceleration}, sink};

    ApplyHooks hooks;
    std::string warning;
    hooks.showWarning = [&](const std::string&, const std::string& text) { warning = text; };
    hooks.notifyMonitor = NotifyRunningPrograms;
#if ORN_HAVE_MACROS
    TuiMacroSetClass macroSets;
    OpenMacroDatabase(macroSets, dm);
    hooks.saveMacroDatabase = [&] { macroSets.SaveMacroSetDB(); };
    hooks.macroList = [&] { return macroSets.CurrentMacroKeyInfoList(); };
#endif
    const ApplyResult result = ApplyToDevice(target, hooks);
    TuiThread::WaitForAll(std::chrono::seconds(5));
    {
        std::lock_guard lock(*notesLock);
        for (const std::string& n : *notes) ctx.out << "Note: " << n << "\n";
    }
    if (result.outcome == ApplyOutcome::WritesFailed) {
        ReportFailedWrites(ctx, result.failedReports);
        return kExitFailure;
    }
    if (result.outcome != ApplyOutcome::Applied) {
        ctx.err << warning << "\n";
        return kExitFailure;
    }
    ctx.out << "Applied to the mouse; active profile: Profile" << dm.FProfileIndex + 1 << "\n";
    return kExitOk;
}

const RegisterCommands kDeviceCommands{
    {{"devices"}, "[--trace]", "List the HID interfaces that have the mouse's vendor collection",
     "Shows each interface's path, the collection as usage page and usage (FFA0:0001), its hardware\n"
     "IDs as \"IncludeHIDDeviceList\" in config.ini names them, and whether it can be opened.\n"
     "Running emulated mice (ornmouse-emu) are listed beside real devices.",
     [](Context& c, const auto& a) { return devices(c, a); }, false},
    {{"apply"}, "[--all] [--trace]", "Save everything and write the changed profiles, macros and time to the mouse",
     "Runs the configuration program's apply: saves the profiles and settings, hands the pointer\n"
     "settings to the desktop, then writes every changed profile, the macros in use, the time and\n"
     "the active profile to the mouse.\n"
     "  --all    mark all five profiles changed first, so that every profile is written\n"
     "  --trace  print each report sent to and received from the mouse in hex\n"
     "Exit status 1 when no mouse is connected (everything is saved all the same), and when the\n"
     "mouse refuses a report: every other report is still sent, and the refused ones are named.",
     [](Context& c, const auto& a) { return apply(c, a); }},
};

}  // namespace

bool takeTraceOption(std::vector<std::string>& args) { return std::erase(args, std::string("--trace")) > 0; }

std::optional<FailedWrites> WriteSwitchToMouse(Context& ctx, int slot, bool trace) {
    TuiHIDData hid;
    if (trace) attachTrace(hid, ctx.out);
    const TuiHIDData::Burst burst(hid);
    auto presence = std::make_unique<THIDDataParam>();
    presence->UsageAndPage = MouseCollection();
    if (!hid.IsDeviceExist(*presence)) return std::nullopt;
    return WriteActiveProfileToDevice(hid, slot);
}

void ReportFailedWrites(Context& ctx, const std::vector<std::string>& names) {
    ctx.err << names.size() << (names.size() == 1 ? " report" : " reports")
            << " failed; the mouse refused (every other report was sent):\n";
    for (const auto& n : names) ctx.err << "  " << n << "\n";
}

}  // namespace orn::ornctl
