// macros list, macros export: the macro database as the configuration program opens it.
#include <ostream>
#include <span>
#include <string>

#include "common/records/WideText.h"
#include "common/storage/AtomicFile.h"
#include "common/storage/DMUnit.h"
#include "macros/MacroFirstStart.h"
#include "macros/uiMacroSetClass.h"
#include "tools/ornctl/CommandTable.h"
#include "tools/ornctl/JsonOutput.h"

namespace orn::ornctl {
namespace {

std::string loopText(const TMACROKEYINFO& m) {
    std::string s;
    // The two options combine: held-repeat with a count of 3 gives "repeats while held, runs 3
    // times", and neither option gives "no loop".
    if (m.nLoopRunWhenPressed != 0) s = "repeats while held";
    if (m.nLoopCount != 0) {
        if (!s.empty()) s += ", ";
        s += "runs " + std::to_string(m.nLoopCount) + (m.nLoopCount == 1 ? " time" : " times");
    }
    return s.empty() ? "no loop" : s;
}

// A macro by its name, else by the number "macros list" prints (1 = the first); -1 when none. A
// name wins over a number, so a macro named "2" is still found by its name.
int macroOfSet(const TuiMacroListOfMacroSet& set, const std::string& given) {
    // Names are compared in UTF-16, as converted from the record's stored name.
    const std::u16string name = utf8ToUtf16(given);
    for (int m = 0; m < set.MacroArrayCount; ++m)
        if (wideText(set.MacroArrays[m].szMacroName) == name) return m;
    // At most three decimal digits are accepted, so stoi cannot overflow or throw. With five
    // macros, "2" gives index 1, while "0", "6" and "1000" give -1.
    if (given.empty() || given.size() > 3 || given.find_first_not_of("0123456789") != std::string::npos) return -1;
    const int number = std::stoi(given);
    return number >= 1 && number <= set.MacroArrayCount ? number - 1 : -1;
}

// Opens the database exactly as the configuration program's window does at start.
void openDatabase(Context& ctx, TuiMacroSetClass& db) {
    // A failed open is reported but not fatal; the command goes on with the database as it stands.
    if (!OpenMacroDatabase(db, ctx.dm())) {
        ctx.err << "ornctl: macros: the database holds " << db.GetMacroSetCount()
                << " sets and has no room for \"DefaultMacroSet\"\n";
    }
}

Json listJson(const TuiMacroSetClass& db) {
    Json j = jsonObject();
    j["database"] = db.MacroSetDBFile().string();
    j["sets"] = Json::array();
    // One entry per set, in database order; "current" marks the set at CurrentMacroSetIndex.
    for (int s = 0; s < db.GetMacroSetCount(); ++s) {
        const TuiMacroListOfMacroSet& set = db.MacroSetList()[s];
        Json macros = Json::array();
        for (int m = 0; m < set.MacroArrayCount; ++m) {
            const TMACROKEYINFO& rec = set.MacroArrays[m];
            // "index" is zero-based and "number" one-based, the same number "macros export"
            // accepts.
            macros.push_back({{"index", m},
                              {"number", m + 1},
                              {"name", wideToUtf8(rec.szMacroName)},
                              {"actions", rec.MacroListCount},
                              {"loop_count", rec.nLoopCount},
                              {"repeat_while_held", rec.nLoopRunWhenPressed != 0},
                              {"errors", rec.HaveErrors != 0 ? rec.ErrorCount : 0}});
        }
        j["sets"].push_back({{"name", utf16ToUtf8(macroSetName(set))},
                             {"current", s == db.CurrentMacroSetIndex()},
                             {"macros", std::move(macros)}});
    }
    return j;
}

int list(Context& ctx, const std::vector<std::string>& given) {
    // A copy, because takeJsonOption removes "--json" from the vector it is given.
    std::vector<std::string> args = given;
    const bool json = takeJsonOption(args);
    expectArgs("macros list [--json]", args, 0, 0);
    TuiMacroSetClass db;
    openDatabase(ctx, db);
    if (json) {
        printJson(ctx, listJson(db));
        return kExitOk;
    }
    ctx.out << "Macro database: " << db.MacroSetDBFile().string() << "\n";
    for (int s = 0; s < db.GetMacroSetCount(); ++s) {
        const TuiMacroListOfMacroSet& set = db.MacroSetList()[s];
        ctx.out << "Set \"" << utf16ToUtf8(macroSetName(set)) << "\""
                << (s == db.CurrentMacroSetIndex() ? " (current)" : "") << ": " << set.MacroArrayCount
                << (set.MacroArrayCount == 1 ? " macro" : " macros") << "\n";
        for (int m = 0; m < set.MacroArrayCount; ++m) {
            const TMACROKEYINFO& rec = set.MacroArrays[m];
            ctx.out << "  " << m + 1 << "  \"" << wideToUtf8(rec.szMacroName) << "\": " << rec.MacroListCount
                    << (rec.MacroListCount == 1 ? " action, " : " actions, ") << loopText(rec);
            // Errors are shown only when HaveErrors is set, matching the JSON form.
            if (rec.HaveErrors != 0) ctx.out << ", " << rec.ErrorCount << " errors";
            ctx.out << "\n";
        }
    }
    return kExitOk;
}

int exportMacro(Context& ctx, const std::vector<std::string>& args) {
    expectArgs("macros export SET MACRO FILE", args, 3, 3);
    TuiMacroSetClass db;
    openDatabase(ctx, db);
    const int s = db.IndexOfMacroSetName(utf8ToUtf16(args[0]));
    // An unknown set ends the command with exit 1, naming the database file that was searched.
    if (s < 0) throw ExitError(kExitFailure, "no macro set \"" + args[0] + "\" in " + db.MacroSetDBFile().string());
    const TuiMacroListOfMacroSet& set = db.MacroSetList()[s];
    // MACRO is looked up only within the chosen set.
    const int m = macroOfSet(set, args[1]);
    if (m < 0) throw ExitError(kExitFailure, "no macro \"" + args[1] + "\" in macro set \"" + args[0] + "\"");
    const TMACROKEYINFO& rec = set.MacroArrays[m];
    // The record is written byte for byte as it lies in memory, sizeof rec bytes, so the file's
    // layout is the struct's in-memory layout.
    writeFileAtomically(args[2], std::span(reinterpret_cast<const std::uint8_t*>(&rec), sizeof rec));
    ctx.out << "Wrote " << sizeof rec << " bytes to " << args[2] << "\n";
    return kExitOk;
}

// Both commands set readsOnly, so ctx.dm() opens an existing store read-only before the macro
// database is opened.
const RegisterCommands kMacroCommands{
    {{"macros", "list"}, "[--json]", "List every macro set with its macros, their action counts and loop options",
     "Opens the macro database as the configuration program does, creating it with the set\n"
     "\"DefaultMacroSet\" (macros Macro1 and Macro2) when that set is missing.\n"
     "  --json  one JSON object (see ornctl(1))",
     list, true, true},
    {{"macros", "export"}, "SET MACRO FILE", "Write one macro's 896-byte record into FILE (a .macro file)",
     "SET is matched without regard to the case of A-Z. MACRO is the macro's name, matched exactly,\n"
     "or its number as \"macros list\" prints it (1 = the first macro of the set).",
     exportMacro, true, true},
};

}  // namespace
}  // namespace orn::ornctl
