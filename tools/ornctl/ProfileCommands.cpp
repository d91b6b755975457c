// show, export, import, switch, restore: the stored profiles.
#include <filesystem>
#include <memory>
#include <ostream>

#include "common/storage/AtomicFile.h"
#include "common/storage/DMUnit.h"
#include "common/storage/ProfileFiles.h"
#include "common/storage/ProfileSession.h"
#include "common/storage/StorageError.h"
#include "common/records/ButtonText.h"
#include "tools/ornctl/CommandTable.h"
#include "tools/ornctl/DeviceLink.h"
#include "tools/ornctl/JsonOutput.h"

namespace orn::ornctl {
namespace {

// Converts a 0-based slot to its displayed name: slot 2 gives "Profile3".
std::string slotName(int slot) { return "Profile" + std::to_string(slot + 1); }

Json showJson(const TMOUSECONFIGINFO& c, int slot, bool current) {
    Json j = jsonObject();
    j["profile"] = slot + 1;
    j["current"] = current;
    j["buttons"] = Json::array();
    // The stored ButtonCount is clamped to the range 0 to kButtonPositions, so a negative count
    // lists no buttons and a larger one stops at kButtonPositions.
    const int count = std::clamp<int>(c.ButtonCount, 0, kButtonPositions);
    for (int pos = 0; pos < count; ++pos) {
        const TBUTTONFUNCINFO& b = c.ButtonFuncInfo[pos];
        j["buttons"].push_back({{"position", pos + 1},
                                {"function", CatalogueCaption(b.FunctionIndex)},
                                {"function_index", b.FunctionIndex},
                                {"device_code", b.DeviceFunctionCode},
                                {"text", DescribeButton(b)}});
    }
    j["cpi_levels"] = Json::array();
    // The same limit as the text output: a stored CPILevel of 7 yields 5 entries, and a negative
    // one yields none.
    const int levels = std::clamp<int>(c.CPILevel, 0, 5);
    for (int i = 0; i < levels; ++i) {
        const TCPISTATE& s = c.CPIState[i];
        j["cpi_levels"].push_back({{"level", i + 1},
                                   {"x", s.X},
                                   {"y", s.Y},
                                   {"enabled", s.Enabled != 0},
                                   {"active", i == c.CurrentCPIIndex}});
    }
    j["report_rate"] = c.ReportRate;
    const TLEDCONFIG& l = c.LEDConfig;
    j["light"] = {{"r", l.R}, {"g", l.G}, {"b", l.B}, {"brightness", l.BRIGHT_LEVEL}, {"breathing", l.BREATH_SPEED}};
    j["pointer_speed"] = c.PointerSpeed;
    j["acceleration"] = c.PointerAcceleration;
    j["double_click_ms"] = c.DoubleClickSpeed;
    j["wheel_lines"] = c.VWheelSpeed;
    return j;
}

// args is taken by value because takeJsonOption is given it before the count check. "--json"
// therefore never counts as the SLOT argument.
int show(Context& ctx, std::vector<std::string> args) {
    const bool json = takeJsonOption(args);
    expectArgs("show [SLOT] [--json]", args, 0, 1);
    TDM& dm = ctx.dm();
    // Without a SLOT argument, the stored current profile is shown. The same index marks "current"
    // in both output forms.
    const int slot = args.empty() ? dm.FProfileIndex : parseSlot(args[0]);
    auto p = std::make_unique<TMouseProfileInfo>();
    dm.ReadProfileInfo(*p, slot);
    const TMOUSECONFIGINFO& c = p->ConfigInfo;
    if (json) {
        printJson(ctx, showJson(c, slot, slot == dm.FProfileIndex));
        return kExitOk;
    }
    std::ostream& o = ctx.out;
    o << slotName(slot) << (slot == dm.FProfileIndex ? " (current)" : "") << "\n";
    const int count = std::clamp<int>(c.ButtonCount, 0, kButtonPositions);
    o << "Buttons:\n";
    for (int pos = 0; pos < count; ++pos)
        o << "  " << (pos + 1 < 10 ? " " : "") << pos + 1 << "  " << DescribeButton(c.ButtonFuncInfo[pos]) << "\n";
    o << "CPI levels:\n";
    const int levels = std::clamp<int>(c.CPILevel, 0, 5);
    for (int i = 0; i < levels; ++i) {
        const TCPISTATE& s = c.CPIState[i];
        o << "  DPI" << i + 1 << "  ";
        // A disabled level prints "unused". Equal axes print once, for example 800. Different axes
        // print both, for example "800 x 1600".
        if (!s.Enabled)
            o << "unused";
        else if (s.X == s.Y)
            o << s.X;
        else
            o << s.X << " x " << s.Y;
        o << (i == c.CurrentCPIIndex ? "  (active)" : "") << "\n";
    }
    o << "Report rate: " << c.ReportRate << " Hz\n";
    o << "Light: RGB " << int(c.LEDConfig.R) << "," << int(c.LEDConfig.G) << "," << int(c.LEDConfig.B)
      << ", brightness " << int(c.LEDConfig.BRIGHT_LEVEL) << ", breathing "
      << (c.LEDConfig.BREATH_SPEED ? std::to_string(c.LEDConfig.BREATH_SPEED) : std::string("off")) << "\n";
    o << "Pointer speed " << c.PointerSpeed << ", acceleration " << c.PointerAcceleration << ", double-click "
      << c.DoubleClickSpeed << " ms, wheel " << c.VWheelSpeed << " lines\n";
    return kExitOk;
}

// The argument count is already checked by checked<exportSlot, 2, 2>, so args[0] and args[1] exist
// here.
int exportSlot(Context& ctx, const std::vector<std::string>& args) {
    const int slot = parseSlot(args[0]);
    TuiProfile* c = ctx.dm().ProfileComponent(slot);
    // A false return from SaveStreamToFile is reported as the file's folder not being creatable.
    if (!c->SaveStreamToFile(std::filesystem::path(args[1])))
        throw StorageError("cannot create the folder of \"" + args[1] + "\"");
    // The byte count reported is the size of the component's memory stream, which is what the file
    // received.
    ctx.out << "Exported " << slotName(slot) << " to " << args[1] << " (" << c->MemoryStream().size() << " bytes)\n";
    return kExitOk;
}

int importFile(Context& ctx, const std::vector<std::string>& args) {
    const std::filesystem::path file = args[0];
    // The path is checked before anything in dm is touched, so an unreadable path leaves the
    // current profile unchanged.
    checkRegularFileForReading(file);  // names the real reason: missing, a FIFO, a folder, a device, not permitted
    TDM& dm = ctx.dm();
    bool cut = false;
    std::string damage;
    // cut and damage are outputs: cut reports that the file was longer than a profile, and damage
    // holds the detail for kProfileFileDamaged.
    const int result = LoadProfileFileFromPath(dm, file, &cut, &damage);
    // Each of the four rejections exits with kExitProfileVersion, which the command's help gives
    // as status 3. Other results fall through as success.
    if (result == kProfileFileVersionIncorrect)
        throw ExitError(kExitProfileVersion, args[0] + ": " + kProfileVersionIncorrectText);
    if (result == kProfileFileTooShort)
        throw ExitError(kExitProfileVersion, args[0] + ": " + kProfileFileTooShortText);
    if (result == kProfileFileNotAProfile)
        throw ExitError(kExitProfileVersion, args[0] + ": " + kNotAProfileFileText);
    if (result == kProfileFileDamaged)
        throw ExitError(kExitProfileVersion, args[0] + ": " + kProfileFileDamagedText + " " + damage);
    // The file is loaded into the current slot, so running programs are told about that slot.
    NotifyRunningPrograms(dm.FProfileIndex);
    ctx.out << "Loaded " << args[0] << " into " << slotName(dm.FProfileIndex) << "\n";
    // An overlong file still succeeds. Only the note on stderr says that the remainder past
    // sizeof(TMouseProfileInfo) was ignored.
    if (cut)
        ctx.err << "note: " << args[0] << " is longer than a profile; only its first " << sizeof(TMouseProfileInfo)
                << " bytes were taken\n";
    return kExitOk;
}

int switchSlot(Context& ctx, std::vector<std::string> args) {
    // "--trace" is taken out before the count check, so "switch 2 --trace" counts as one argument.
    const bool trace = takeTraceOption(args);
    expectArgs("switch SLOT [--trace]", args, 1, 1);
    const int slot = parseSlot(args[0]);
    // Stored and written to the mouse as one transaction: an apply running now is not undone.
    const auto hold = HoldMouse();
    TDM& dm = ctx.dm();
    // The stored changes are taken into dm before the switch, inside the hold, so the switch
    // starts from the store as it is now.
    dm.TakeStoredChanges();
    SwitchStoredProfile(dm, slot);
    // The mouse's active profile, as a profile button does; an absent mouse is no error.
    const SwitchWrite write = WriteSwitchToMouse(ctx, slot, trace);
    const std::optional<FailedWrites>& mouse = write.refused;
    // Running programs are told of the new slot whether or not the mouse accepted the write,
    // because the stored switch has already happened.
    NotifyRunningPrograms(slot);
    // Three cases: no mouse at all, a write that was attempted (refused holds a value, possibly
    // empty), or a mouse that is present but could not be opened (refused is empty).
    const char* note = write.access.access == MouseAccess::Absent ? " (no mouse connected)"
                       : mouse                                     ? ""
                                                                   : " (not written to the mouse)";
    ctx.out << "Current profile: " << slotName(slot) << note << "\n";
    // A connected mouse that cannot be opened is explained on stderr, either as a permission
    // problem or as unopenable, with the open failures listed. The switch stays stored.
    if (!mouse && write.access.access != MouseAccess::Absent) {
        ctx.err << (write.access.access == MouseAccess::NotPermitted ? kMouseNotPermittedText : kMouseUnopenableText)
                << "\n"
                << DescribeOpenFailures(write.access.failures);
        return kExitFailure;
    }
    // A write that reached the mouse but had reports refused names them and fails. An empty list
    // means every report was accepted.
    if (mouse && !mouse->empty()) {
        ReportFailedWrites(ctx, mouse->names);
        return kExitFailure;
    }
    return kExitOk;
}

// The argument count is checked by checked<restore, 1, 1>. A bad SLOT throws from parseSlot before
// anything is restored.
int restore(Context& ctx, const std::vector<std::string>& args) {
    TDM& dm = ctx.dm();
    if (args[0] == "all")
        RestoreAllProfiles(dm);
    else
        RestoreProfile(dm, parseSlot(args[0]));
    // All profiles are saved even when only one slot was restored.
    SaveAllProfiles(dm);
    NotifyRunningPrograms(dm.FProfileIndex);
    // parseSlot runs again on the same argument, which already parsed successfully above, so it
    // yields the same slot.
    ctx.out << "Restored " << (args[0] == "all" ? std::string("all profiles") : slotName(parseSlot(args[0])))
            << " to factory settings\n";
    return kExitOk;
}

// Checks the number of arguments before running F.
template <int (*F)(Context&, const std::vector<std::string>&), std::size_t Min, std::size_t Max>
int checked(Context& ctx, const std::vector<std::string>& args, const char* usage) {
    expectArgs(usage, args, Min, Max);
    return F(ctx, args);
}

// The show and switch lambdas pass a const argument list to functions taking a vector by value, so
// each gets its own copy to strip options from.
const RegisterCommands kProfileCommands{
    {{"show"}, "[SLOT] [--json]", "Show a profile: buttons, CPI levels, report rate, light (default: the current one)",
     "  --json  one JSON object (see ornctl(1))", [](Context& c, const auto& a) { return show(c, a); }, true, true},
    {{"export"}, "SLOT FILE", "Write a profile's stored bytes to a profile file (.gpf)",
     "The file holds the 120928 bytes of the profile as stored, as \"Save As\" writes them.",
     [](Context& c, const auto& a) { return checked<exportSlot, 2, 2>(c, a, "export SLOT FILE"); }, true, true},
    {{"import"}, "FILE", "Load a profile file into the current profile, as \"Load File\" does",
     "The file is accepted when its format version is 259 and it holds a whole profile; otherwise\n"
     "nothing changes and the exit status is 3.",
     [](Context& c, const auto& a) { return checked<importFile, 1, 1>(c, a, "import FILE"); }},
    {{"switch"}, "SLOT [--trace]", "Make a profile the current one, stored and on the mouse",
     "Writes the mouse's active profile as its profile button does (when a mouse is connected).\n"
     "Exit status 1 when the mouse refuses a report or is connected but cannot be opened (the profile\n"
     "is switched and stored all the same).\n"
     "  --trace  print each report sent to the mouse in hex",
     [](Context& c, const auto& a) { return switchSlot(c, a); }},
    {{"restore"}, "SLOT|all", "Restore one profile or all five to factory settings and save them",
     "Saves the profiles to the registry and the profile files as the configuration program's\n"
     "save does. The mouse itself is changed by \"apply\".",
     [](Context& c, const auto& a) { return checked<restore, 1, 1>(c, a, "restore SLOT|all"); }},
};

}  // namespace
}  // namespace orn::ornctl
