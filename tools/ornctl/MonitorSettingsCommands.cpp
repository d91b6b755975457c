// notices, auto: the monitor's on-screen notices and automatic profiles per application.
#include <ostream>

#include "common/storage/DMUnit.h"
#include "common/storage/MonitorSettings.h"
#include "common/desktop/FocusSourceChoice.h"
#include "common/desktop/RunningApplications.h"
#include "tools/ornctl/CommandTable.h"
#include "tools/ornctl/DeviceLink.h"
#include "tools/ornctl/doctor/GnomeExtensionState.h"

namespace orn::ornctl {
namespace {

// Settings fields are initialised in declaration order (dm, key, base, value), and each
// initialiser reads the one before it. Reordering the fields would read uninitialised members.
// base stays as loaded, so save can tell what this command changed apart from what was already
// stored.
struct Settings {
    explicit Settings(Context& ctx)
        : dm(ctx.dm()), key(dm.FOptionsFromConfigFile.ProfileRegFolder), base(LoadMonitorSettings(dm.Store(), key)),
          value(base) {}
    // Stores this command's change (not its whole copy: another command may store beside it) and
    // has a running monitor take it up.
    void save() {
        // value takes what the save returns, so anything the command prints afterwards reads the
        // settings as returned rather than only its own edit.
        value = SaveMonitorSettingsChange(dm.Store(), key, base, value);
        NotifyRunningPrograms(dm.FProfileIndex);
    }
    TDM& dm;
    std::string key;
    TMonitorSettings base;
    TMonitorSettings value;
};

// On GNOME on Wayland a rule acts only through the shell extension: say whether it can.
void gnomeNote(std::ostream& out) {
    // In any other session kind the function returns here, so no session bus is opened and nothing
    // is printed.
    if (ChooseFocusSource(FocusSourceEnvironment::FromProcess()) != FocusSourceKind::GnomeWayland) return;
    SessionBus bus;
    const GnomeExtensionState state = QueryGnomeExtension(bus);
    // Every state other than Enabled produces the note, and GnomeExtensionText supplies the
    // reason.
    if (state == GnomeExtensionState::Enabled) return;
    out << "Note: nothing acts on the rules in this session yet: " << GnomeExtensionText(state) << "\n";
}

// Only the exact lowercase words match. For example, "ON" or "1" throws UsageError, and the
// message carries the caller's usage text.
bool parseOnOff(const std::string& word, const char* usage) {
    if (word == "on") return true;
    if (word == "off") return false;
    throw UsageError(std::string("usage: ornctl ") + usage);
}

// With no argument this only prints and saves nothing. With one argument it saves first and then
// prints the value that save left behind.
int notices(Context& ctx, const std::vector<std::string>& args) {
    expectArgs("notices [on|off]", args, 0, 1);
    Settings s(ctx);
    if (!args.empty()) {
        s.value.ShowNotices = parseOnOff(args[0], "notices [on|off]");
        s.save();
    }
    ctx.out << "On-screen notices: " << (s.value.ShowNotices ? "on" : "off") << "\n";
    return kExitOk;
}

int list(Context& ctx, const std::vector<std::string>& args) {
    expectArgs("auto list", args, 0, 0);
    // The Settings object is const here, so listing only reads the store and never saves.
    const Settings s(ctx);
    ctx.out << "Automatic profiles: " << (s.value.AutoProfile ? "on" : "off") << "\n";
    if (s.value.Rules.empty()) ctx.out << "No rules.\n";
    // Rules hold 0-based profile numbers and are printed 1-based: Profile 0 appears as "Profile1",
    // matching slotName in the profile commands.
    for (const AutoProfileRule& r : s.value.Rules) ctx.out << "  " << r.Application << " -> Profile" << r.Profile + 1 << "\n";
    ctx.out << ActiveFocusSourceStatus() << "\n";
    gnomeNote(ctx.out);
    return kExitOk;
}

int apps(Context& ctx, const std::vector<std::string>& args) {
    expectArgs("auto apps", args, 0, 0);
    for (const std::string& app : RunningApplications()) ctx.out << app << "\n";
    return kExitOk;
}

int add(Context& ctx, const std::vector<std::string>& args) {
    // The slot is parsed before the name is checked, so a bad slot is reported first. Both checks
    // run before the store is loaded, so a rejected command changes nothing.
    expectArgs("auto add APPLICATION SLOT", args, 2, 2);
    const int slot = parseSlot(args[1]);
    if (const auto why = CheckApplicationName(args[0])) throw UsageError(*why);
    Settings s(ctx);
    // According to the command's help text, a second rule for the same application replaces the
    // first one rather than adding beside it.
    SetAutoProfileRule(s.value.Rules, args[0], slot);
    s.save();
    ctx.out << "While " << args[0] << " is focused: Profile" << slot + 1 << "\n";
    gnomeNote(ctx.out);
    return kExitOk;
}

int remove(Context& ctx, const std::vector<std::string>& args) {
    expectArgs("auto remove APPLICATION", args, 1, 1);
    Settings s(ctx);
    // With no matching rule, the command fails with kExitFailure before save, so the store is
    // untouched.
    if (!RemoveAutoProfileRule(s.value.Rules, args[0])) throw ExitError(kExitFailure, "no rule for \"" + args[0] + "\"");
    s.save();
    ctx.out << "Removed the rule for " << args[0] << "\n";
    return kExitOk;
}

// Shared by "auto on" and "auto off"; only the AutoProfile flag changes and the rules are kept.
int onOff(Context& ctx, const std::vector<std::string>& args, bool on) {
    expectArgs(on ? "auto on" : "auto off", args, 0, 0);
    Settings s(ctx);
    s.value.AutoProfile = on;
    s.save();
    ctx.out << "Automatic profiles: " << (on ? "on" : "off") << "\n";
    return kExitOk;
}

// Each entry gives the command words, the argument synopsis, a one-line summary, longer help and
// the handler. The on/off lambdas bind the flag that onOff receives.
const RegisterCommands kMonitorSettingsCommands{
    {{"notices"}, "[on|off]", "Show or set the monitor's on-screen notices (profile changes, microphone mute)",
     "Without an argument, prints the setting. Notices are on unless turned off.", notices},
    {{"auto", "list"}, "", "List the automatic profile rules per application", "", list, true, true},
    {{"auto", "add"}, "APPLICATION SLOT", "While APPLICATION is focused, the monitor uses profile SLOT",
     "APPLICATION is the window's class or app id (e.g. \"firefox\"), or the executable's name;\n"
     "case does not matter. A second rule for the same application replaces the first.\n"
     "When no rule matches the focused application, the profile active before returns.",
     add},
    {{"auto", "remove"}, "APPLICATION", "Remove the rule for APPLICATION", "", remove},
    {{"auto", "apps"}, "", "List the running applications a rule can name",
     "The window classes of the X11 window manager's client list; without one, the executables\n"
     "of your processes started within the graphical session.",
     apps, false},
    {{"auto", "on"}, "", "Turn automatic profiles on (the rules are kept)", "",
     [](Context& c, const auto& a) { return onOff(c, a, true); }},
    {{"auto", "off"}, "", "Turn automatic profiles off (the rules are kept)", "",
     [](Context& c, const auto& a) { return onOff(c, a, false); }},
};

}  // namespace
}  // namespace orn::ornctl
