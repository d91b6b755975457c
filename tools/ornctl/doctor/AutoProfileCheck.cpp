// doctor: where the monitor learns the focused application for the automatic profiles.
#include "common/storage/DMUnit.h"
#include "common/storage/MonitorSettings.h"
#include "common/desktop/FocusSourceChoice.h"
#include "tools/ornctl/doctor/DoctorCheck.h"

namespace orn::ornctl {
namespace {

std::vector<DoctorFinding> automaticProfiles() {
    const FocusSourceKind kind = ChooseFocusSource(FocusSourceEnvironment::FromProcess());
    const std::string status = FocusSourceStatus(kind);
    TMonitorSettings settings;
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
    const bool wanted = settings.AutoProfile && rules > 0;
    if (kind == FocusSourceKind::GnomeWayland || kind == FocusSourceKind::None) {
        if (!wanted) return {Fine(status + " (" + use + ")")};
        return {Problem(status + " (" + use + ")",
                        kind == FocusSourceKind::GnomeWayland
                            ? "log in to the \"GNOME on Xorg\" session, or use the profile bar or the mouse's profile "
                              "button"
                            : "run the monitor inside an X11 session or KDE Plasma")};
    }
    return {Fine(status + " (" + use + ")")};
}

const RegisterDoctorChecks kAutoProfileChecks{
    {55, "automatic profiles", automaticProfiles},
};

}  // namespace
}  // namespace orn::ornctl
