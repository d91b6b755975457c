// doctor: where the monitor learns the focused application for the automatic profiles.
#include "common/storage/DMUnit.h"
#include "common/storage/MonitorSettings.h"
#include "common/desktop/FocusSourceChoice.h"
#include "common/desktop/GnomeExtension.h"
#include "common/desktop/KWinScriptState.h"
#include "tools/ornctl/doctor/DoctorCheck.h"
#include "tools/ornctl/doctor/GnomeExtensionState.h"
#include "tools/ornctl/doctor/SessionBus.h"

#include <ctime>

namespace orn::ornctl {
namespace {

// On Plasma the environment only says that a script could work; KWin and the monitor's state file
// say whether it does.
DoctorFinding kwinScript(const std::string& status, const std::string& use, bool wanted) {
    // head joins the focus-source status with the rules summary that automaticProfiles builds, so
    // every finding from this function starts with the same text.
    const std::string head = status + " (" + use + ")";
    SessionBus bus;
    // Without a bus, or with no owner of KWin's name, nothing more can be asked. A missing KWin is
    // a problem only when automatic profiles are wanted, meaning turned on with at least one rule.
    if (!bus.connected() || !bus.hasOwner("org.kde.KWin"))
        return wanted ? Problem(head + ": KWin is not on the session bus",
                                "the monitor loads its script when KWin starts; run it inside a KDE Plasma session")
                      : Fine(head + "; KWin is not on the session bus");
    const std::optional<KWinScriptState> state = ReadKWinScriptState();
    // KWin is asked whether the monitor's script is loaded. An empty optional, from a failed call,
    // counts as not loaded through value_or(false) further down.
    const std::optional<bool> loaded =
        bus.callBool("org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting", "isScriptLoaded", kKWinScriptName);
    // An empty state is reported as the monitor running no script. That is a problem only when
    // profiles are wanted.
    if (!state) {
        if (!wanted) return Fine(head + "; no script needed");
        return Problem(head + ": the monitor runs no KWin script", "start the monitor (OrnMon)");
    }
    std::string detail = head + ": " + state->state + (loaded.value_or(false) ? ", loaded in KWin" : ", not loaded in KWin");
    // lastReport is cast to time_t and shown as local HH:MM:SS. A value of 0 or less is reported
    // as no report yet.
    if (state->lastReport > 0) {
        const std::time_t t = static_cast<std::time_t>(state->lastReport);
        // 32 bytes hold the eight characters of "%H:%M:%S" and the terminator, with room to spare.
        char when[32] = {};
        std::strftime(when, sizeof when, "%H:%M:%S", std::localtime(&t));
        detail += std::string(", last report at ") + when;
    } else {
        detail += ", no report yet";
    }
    // Both sources must agree: the state text must be exactly "script running" and KWin must
    // answer true. Any other combination is a problem even when profiles are not wanted.
    if (state->state == "script running" && loaded.value_or(false)) return Fine(detail);
    return Problem(detail, "restart the monitor (OrnMon --quit, then OrnMon); KWin's messages say why a script fails");
}

std::vector<DoctorFinding> automaticProfiles() {
    // The focus source is chosen from this process's environment.
    const FocusSourceKind kind = ChooseFocusSource(FocusSourceEnvironment::FromProcess());
    const std::string status = FocusSourceStatus(kind);
    TMonitorSettings settings;
    // If loading throws, settings keeps its default-constructed value, and the check goes on with
    // whatever that holds for Rules and AutoProfile.
    try {
        TDMOptions o;
        o.warn = [](const std::string&) {};  // the "files" check reports these
        TDM dm(o);
        settings = LoadMonitorSettings(dm.Store(), dm.FOptionsFromConfigFile.ProfileRegFolder);
    } catch (const std::exception&) {
        // The "files" check tells what is wrong with the store.
    }
    const std::size_t rules = settings.Rules.size();
    const std::string use = std::to_string(rules) + (rules == 1 ? " rule" : " rules") +
                            (settings.AutoProfile ? ", on" : ", turned off");
    // Profiles are wanted only when they are on and at least one rule exists. For example, on with
    // 0 rules gives "0 rules, on" and wanted false, so a missing focus source below is reported as
    // fine.
    const bool wanted = settings.AutoProfile && rules > 0;
    // An installed extension on GNOME Wayland is judged by the shell's answer. Enabled is fine,
    // and any state is fine when profiles are not wanted.
    if (kind == FocusSourceKind::GnomeWayland && GnomeExtensionInstalled()) {
        SessionBus bus;
        const GnomeExtensionState state = QueryGnomeExtension(bus);
        const std::string detail = "Focus source: GNOME Shell (" + use + "): " + GnomeExtensionText(state);
        if (state == GnomeExtensionState::Enabled || !wanted) return {Fine(detail)};
        return {Problem(detail, std::string("run: ") + kGnomeExtensionEnable +
                                     " (an extension installed during this session is found after logging out and in)")};
    }
    // This covers GNOME Wayland with no extension installed, and no focus source at all. The fix
    // text differs by kind.
    if (kind == FocusSourceKind::GnomeWayland || kind == FocusSourceKind::None) {
        if (!wanted) return {Fine(status + " (" + use + ")")};
        return {Problem(status + " (" + use + ")",
                        kind == FocusSourceKind::GnomeWayland
                            ? "install the package's extension (" + std::string(kGnomeExtensionFolder) +
                                  "), then: " + kGnomeExtensionEnable + "; or log in to the \"GNOME on Xorg\" session"
                            : std::string("run the monitor inside an X11 session or KDE Plasma"))};
    }
    // KWin gets its own probing. Any other kind is reported as fine from its status alone.
    if (kind == FocusSourceKind::KWin) return {kwinScript(status, use, wanted)};
    return {Fine(status + " (" + use + ")")};
}

// Order 55 places this check between notifications (50) and the checks at 60.
const RegisterDoctorChecks kAutoProfileChecks{
    {55, "automatic profiles", automaticProfiles},
};

}  // namespace
}  // namespace orn::ornctl
