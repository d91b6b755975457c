// ornctl: the command line over the profile manager and the device layer. See CommandTable.h.
#include <algorithm>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "common/storage/ProgramVersion.h"
#include "tools/ornctl/CommandTable.h"

namespace {

using namespace orn::ornctl;

void printOverview(std::ostream& o) {
    o << "usage: ornctl COMMAND [ARGS]\n"
         "Profiles are numbered 1 to 5. Every command accepts --help; --version prints the version.\n\n"
         "Commands:\n";
    for (const Command* c : CommandTable::all()) {
        std::string head = commandName(*c) + (c->arguments.empty() ? "" : " " + c->arguments);
        // Two spaces at least end the head: the shell completion reads the arguments from it.
        head.resize(std::max<std::size_t>(30, head.size() + 1), ' ');
        o << "  " << head << " " << c->summary << "\n";
    }
    o << "\nExit status: 0 success, 1 failure, 2 usage error, 3 profile file of another version.\n";
}

void printCommandHelp(std::ostream& o, const Command& c) {
    o << "usage: ornctl " << commandName(c) << (c.arguments.empty() ? "" : " " + c.arguments) << "\n"
      << c.summary << "\n";
    if (!c.help.empty()) o << "\n" << c.help << (c.help.back() == '\n' ? "" : "\n");
}

bool wantsHelp(const std::vector<std::string>& args) {
    for (const auto& a : args)
        if (a == "--help" || a == "-h") return true;
    return false;
}

// Keeps stderr to one line whatever the message holds.
std::string oneLine(std::string s) {
    for (char& ch : s)
        if (ch == '\n' || ch == '\r') ch = ' ';
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        std::cerr << "ornctl: no command given (try 'ornctl --help')\n";
        return kExitUsage;
    }
    if (args[0] == "--version") {
        std::cout << orn::VersionLine("ornctl");
        return kExitOk;
    }
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        if (args.size() > 1) {
            std::size_t used = 0;
            std::vector<std::string> rest(args.begin() + 1, args.end());
            if (const Command* c = CommandTable::find(rest, used)) {
                printCommandHelp(std::cout, *c);
                return kExitOk;
            }
        }
        printOverview(std::cout);
        return kExitOk;
    }
    std::size_t used = 0;
    const Command* c = CommandTable::find(args, used);
    if (c == nullptr) {
        std::cerr << "ornctl: unknown command \"" << args[0] << "\" (try 'ornctl --help')\n";
        return kExitUsage;
    }
    const std::vector<std::string> rest(args.begin() + static_cast<std::ptrdiff_t>(used), args.end());
    if (wantsHelp(rest)) {
        printCommandHelp(std::cout, *c);
        return kExitOk;
    }
    Context ctx(std::cout, std::cerr);
    try {
        ctx.readsOnly = c->readsOnly;
        if (c->startsManager) ctx.dm();
        const int code = c->run(ctx, rest);
        std::cout.flush();
        return code;
    } catch (const UsageError& e) {
        std::cerr << "ornctl: " << oneLine(e.what()) << "\n";
        return kExitUsage;
    } catch (const ExitError& e) {
        std::cerr << "ornctl: " << oneLine(e.what()) << "\n";
        return e.code();
    } catch (const std::exception& e) {
        std::cerr << "ornctl: " << commandName(*c) << ": " << oneLine(e.what()) << "\n";
        return kExitFailure;
    }
}
