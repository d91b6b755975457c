// doctor: checks what the programs need on this desktop and tells each problem's fix.
#include <algorithm>
#include <exception>
#include <ostream>

#include "tools/ornctl/CommandTable.h"
#include "tools/ornctl/doctor/DoctorCheck.h"

namespace orn::ornctl {

namespace {

std::vector<DoctorCheck>& registry() {
    // A function-local static, so that checks registered from other files' static initialisers
    // find it built whatever the order.
    static std::vector<DoctorCheck> checks;  // filled during static initialisation
    return checks;
}

// Continuation lines of a detail or fix, under the first line's text.
void printIndented(std::ostream& out, const std::string& head, const std::string& text) {
    // Continuation lines are padded to the head's width, so their text lines up under the first
    // line's.
    const std::string pad(head.size(), ' ');
    std::size_t start = 0;
    bool first = true;
    // The loop runs once more when text ends in a newline: "a\n" prints head plus "a", then a
    // padded empty line. An empty text prints the head alone.
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        out << (first ? head : pad) << text.substr(start, end - start) << "\n";
        first = false;
        start = end + 1;
    }
}

int doctor(Context& ctx, const std::vector<std::string>& args) {
    expectArgs("doctor", args, 0, 0);
    int problems = 0;
    for (const DoctorCheck& c : DoctorChecks()) {
        std::vector<DoctorFinding> found;
        try {
            found = c.run();
        } catch (const std::exception& e) {
            // A check that throws becomes one problem with no fix, and the remaining checks still
            // run.
            found = {Problem(std::string("could not be checked: ") + e.what(), "")};
        }
        for (const DoctorFinding& f : found) {
            // Both heads are ten characters wide, matching the ten spaces before "fix: ".
            const std::string head = std::string(f.ok ? "[ok]      " : "[problem] ") + c.name + ": ";
            printIndented(ctx.out, head, f.detail);
            if (!f.ok && !f.fix.empty()) printIndented(ctx.out, std::string(10, ' ') + "fix: ", f.fix);
            if (!f.ok) ++problems;
        }
    }
    if (problems == 0)
        ctx.out << "All is well.\n";
    else
        ctx.out << problems << (problems == 1 ? " problem" : " problems") << " found.\n";
    // Exit 0 only when no finding is a problem.
    return problems == 0 ? kExitOk : kExitFailure;
}

const RegisterCommands kDoctorCommands{
    {{"doctor"}, "", "Check the mouse's access, the desktop and the stored files; tell each problem's fix",
     "Checks, each reported as [ok] or [problem] with its fix: the mouse found and openable, the udev\n"
     "rule installed and matching, the session type, the tray and the notification server, where the\n"
     "pointer settings go, the hook library, and the store and profile folder.\n"
     "Exit status 0 only when every check is fine, else 1.",
     [](Context& c, const auto& a) { return doctor(c, a); }, false},
};

}  // namespace

RegisterDoctorChecks::RegisterDoctorChecks(std::initializer_list<DoctorCheck> checks) {
    for (const DoctorCheck& c : checks) registry().push_back(c);
}

std::vector<DoctorCheck> DoctorChecks() {
    std::vector<DoctorCheck> all = registry();
    // A copy is sorted, so the registry keeps its registration order, and stable_sort keeps checks
    // of equal order in that order.
    std::stable_sort(all.begin(), all.end(), [](const DoctorCheck& a, const DoctorCheck& b) { return a.order < b.order; });
    return all;
}

}  // namespace orn::ornctl
