// verify, read: what the mouse holds, compared with the stored profiles or read into a profile file.
#include <bitset>
#include <cstring>
#include <memory>
#include <ostream>

#include "common/device/DeviceReadBack.h"
#include "common/device/TuiHIDData.h"
#include "common/storage/AtomicFile.h"
#include "common/storage/DMUnit.h"
#include "tools/ornctl/CommandTable.h"
#include "tools/ornctl/DeviceLink.h"
#include "tools/ornctl/JsonOutput.h"

#if ORN_HAVE_MACROS
#include "macros/MacroFirstStart.h"
#include "macros/uiMacroSetClass.h"
#endif

namespace orn::ornctl {
namespace {

// Shared by verify and read. Plain output throws with this text; verify --json reports connected
// false instead.
constexpr const char* kNoMouse = "no mouse is connected";

bool mousePresent(TuiHIDData& hid) {
    // The presence query is a heap-allocated THIDDataParam, filled only with the mouse
    // collection's usage and page.
    auto presence = std::make_unique<THIDDataParam>();
    presence->UsageAndPage = MouseCollection();
    return hid.IsDeviceExist(*presence);
}

// The macros of the current macro set, as the apply encodes them.
std::unique_ptr<TMACROKEYINFOLIST> currentMacroList([[maybe_unused]] TDM& dm) {
    auto list = std::make_unique<TMACROKEYINFOLIST>();
    // The list is zeroed so that without macro support it reaches the encoder empty, with a count
    // of 0.
    std::memset(list.get(), 0, sizeof *list);
#if ORN_HAVE_MACROS
    TuiMacroSetClass sets;
    OpenMacroDatabase(sets, dm);
    const std::vector<TMACROKEYINFO> macros = sets.CurrentMacroKeyInfoList();
    // The copy stops at kMacrosPerList, but the count keeps the full size. With 35 macros, only
    // the first kMacrosPerList are copied, yet 35 is recorded for the encoder to see.
    const std::size_t n = std::min<std::size_t>(macros.size(), kMacrosPerList);
    std::copy_n(macros.begin(), n, list->MacroInfos);
    list->nMacroInfoCount = static_cast<Word>(macros.size());  // more than 30 is refused by the encoder
#endif
    return list;
}

// The macro slots the buttons of a profile use, as the apply counts them.
void addMacroSlots(const TMouseProfileInfo& p, std::bitset<kMacroSlots>& slots) {
    const int count = std::clamp<int>(p.ConfigInfo.ButtonCount, 0, kButtonPositions);
    for (int pos = 0; pos < count; ++pos) {
        const TBUTTONFUNCINFO& b = p.ConfigInfo.ButtonFuncInfo[pos];
        // Only macro-type buttons count, and only when their index is below kMacroSlots;
        // out-of-range indexes are skipped.
        if (b.FunctionType == kFuncTypeMacro && b.MacroKeyInfo.nMacroIndex < kMacroSlots)
            slots.set(b.MacroKeyInfo.nMacroIndex);
    }
}

// Joins slot names as an English list: one slot gives its name alone, two give "A and B", and
// three give "A, B and C".
std::string slotList(const std::vector<int>& slots) {
    std::string s;
    for (std::size_t i = 0; i < slots.size(); ++i)
        s += (i == 0 ? "" : i + 1 == slots.size() ? " and " : ", ") + ProfileSlotName(slots[i]);
    return s;
}

int verify(Context& ctx, std::vector<std::string> args) {
    const bool json = takeJsonOption(args);
    expectArgs("verify [SLOT|all] [--json]", args, 0, 1);
    const auto hold = HoldMouse();
    TDM& dm = ctx.dm();
    std::vector<int> slots;
    // No argument, or "all", checks all five slots 0 to 4; otherwise one parsed slot is checked.
    if (args.empty() || args[0] == "all")
        slots = {0, 1, 2, 3, 4};
    else
        slots = {parseSlot(args[0])};

    // Everything is encoded before the mouse is asked, as the apply does.
    std::vector<DeviceBlock> blocks;
    std::bitset<kMacroSlots> macroSlots;
    // One profile buffer is reused for every slot. Each block is built from it while the slot is
    // current, before the next read overwrites it.
    auto profile = std::make_unique<TMouseProfileInfo>();
    for (int s : slots) {
        dm.ReadProfileInfo(*profile, s);
        for (DeviceBlock& b : ProfileDeviceBlocks(*profile, s)) {
            // The mouse's DPI button changes the current level by itself; an apply takes it over.
            if (b.address == devmem::cpiBlock(s)) b.skipped = {1};
            blocks.push_back(std::move(b));
        }
        // Macro slots gather across all checked profiles, so a macro used by several profiles is
        // encoded and checked once.
        addMacroSlots(*profile, macroSlots);
    }
    const MacroImages images = EncodeMacroImages(*currentMacroList(dm), macroSlots);
    // Only macros whose image has a nonzero length get a block, so unused slots are never read.
    for (int m = 0; m < kMacroSlots; ++m)
        if (images.lengths[m] > 0) blocks.push_back(MacroDeviceBlock(images, m));
    // The profile the mouse has active is the stored current one.
    blocks.push_back(ActiveProfileDeviceBlock(dm.FProfileIndex));

    TuiHIDData hid;
    // burst lives until the function returns, covering the presence check and every block read.
    const TuiHIDData::Burst burst(hid);
    Json j = jsonObject();
    // The profile numbers go into the JSON before the presence check, so even the no-mouse answer
    // names the profiles asked about.
    for (int s : slots) j["profiles"].push_back(s + 1);
    if (!mousePresent(hid)) {
        if (!json) throw ExitError(kExitFailure, kNoMouse);
        j["connected"] = false;
        j["agree"] = false;
        printJson(ctx, j);
        return kExitFailure;
    }
    // All blocks are read in one call. The result lists the blocks that differ and the ones the
    // mouse did not answer.
    const BlockCheck check = CheckDeviceBlocks(hid, blocks);
    if (json) {
        j["connected"] = true;
        j["agree"] = check.agree();
        j["blocks"] = blocks.size();
        j["differing"] = Json::array();
        for (const BlockDifference& d : check.differing)
            j["differing"].push_back({{"block", d.block},
                                      {"address", d.address},
                                      {"offset", d.offset},
                                      {"mouse", d.held},
                                      {"stored", d.expected},
                                      {"profile", d.profile < 0 ? Json(nullptr) : Json(d.profile + 1)}});
        // unreadable is null when every read was answered, so a JSON reader can test for null
        // instead of an empty value.
        j["unreadable"] = check.unreadable.empty() ? Json(nullptr) : Json(check.unreadable);
        printJson(ctx, j);
        return check.agree() ? kExitOk : kExitFailure;
    }
    if (check.agree()) {
        ctx.out << "The mouse holds what is stored: " << slotList(slots) << ", the macros in use and the active profile (" << blocks.size()
                << " blocks).\n";
        return kExitOk;
    }
    // Differences and unanswered reads can both occur. Both are printed, and either one makes the
    // exit status kExitFailure.
    if (!check.differing.empty()) {
        ctx.out << "The mouse holds " << check.differing.size() << (check.differing.size() == 1 ? " block" : " blocks")
                << " differently from what is stored:\n";
        for (const BlockDifference& d : check.differing) ctx.out << "  " << d.text("is stored") << "\n";
    }
    if (!check.unreadable.empty()) ctx.out << "Not verified: the mouse did not answer the read of " << check.unreadable << "\n";
    return kExitFailure;
}

// The stored profile is read first because the mouse does not hold every field.
// ReadProfileFromDevice fills in, on top of it, the parts the mouse does hold.
int read(Context& ctx, std::vector<std::string> args) {
    expectArgs("read SLOT FILE", args, 2, 2);
    const int slot = parseSlot(args[0]);
    const auto hold = HoldMouse();
    TDM& dm = ctx.dm();
    auto profile = std::make_unique<TMouseProfileInfo>();
    dm.ReadProfileInfo(*profile, slot);
    TuiHIDData hid;
    const TuiHIDData::Burst burst(hid);
    if (!mousePresent(hid)) throw ExitError(kExitFailure, kNoMouse);
    const ProfileReading r = ReadProfileFromDevice(hid, slot, *profile);
    // A nonzero error is treated as an errno value for strerror, and the failing block is named.
    if (r.error != 0)
        throw ExitError(kExitFailure, "the mouse did not answer the read of " + r.failedBlock + ": " +
                                          std::strerror(static_cast<int>(r.error)));
    // The whole record is written as raw bytes, sizeof *profile of them, through
    // writeFileAtomically.
    writeFileAtomically(args[1], std::span(reinterpret_cast<const std::uint8_t*>(profile.get()), sizeof *profile));
    const std::string name = ProfileSlotName(slot);
    ctx.out << "Read " << name << " from the mouse into " << args[1] << " (" << sizeof *profile << " bytes)\n"
            << "From the mouse: the functions of buttons 1 to 9, the CPI levels, the report rate, the light and the "
               "macros on the buttons\n"
            << "From the stored " << name << " (the mouse does not hold them):\n";
    for (std::string_view f : FieldsNotHeldByTheMouse()) ctx.out << "  " << f << "\n";
    // Mismatched macro images only produce notes on stderr. Those macros keep their stored
    // actions, and the exit status stays kExitOk.
    for (int m : r.unreadableMacros)
        ctx.err << "note: the image of macro " << m + 1
                << " on the mouse does not match its button; its actions are the stored ones\n";
    return kExitOk;
}

const RegisterCommands kReadBackCommands{
    {{"verify"}, "[SLOT|all] [--json]", "Compare the stored profiles with what the mouse holds, without writing",
     "Reads the button, light, CPI and report-rate blocks of the profiles (all five by default) and\n"
     "the images of the macros their buttons use, and the active profile, and compares them with the\n"
     "bytes an apply would send. The current CPI level is left out: the mouse's DPI button changes it\n"
     "by itself. Other programs wait while it reads (and it for them, naming the one that holds the\n"
     "mouse when that takes too long).\n"
     "Exit status 0 when the mouse holds what is stored, 1 when a block differs (each is named),\n"
     "a read is not answered, or no mouse is connected.\n"
     "  --json  one JSON object (see ornctl(1))",
     [](Context& c, const auto& a) { return verify(c, a); }},
    {{"read"}, "SLOT FILE", "Read a profile from the mouse into a profile file (.gpf)",
     "Decodes the mouse's button, light, CPI and report-rate blocks of the profile and the macros\n"
     "its buttons use. What the mouse does not hold is taken from the stored profile SLOT and listed.\n"
     "\"import\" and \"Load File\" accept the file. Nothing stored changes.",
     [](Context& c, const auto& a) { return read(c, a); }},
};

}  // namespace
}  // namespace orn::ornctl
