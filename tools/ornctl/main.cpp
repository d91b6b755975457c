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

// Builds the usage text from the command table. Each line is the command name plus its argument
// synopsis, padded to a column of at least 30 characters, followed by the summary.
void printOverview(std::ostream& o) {
    o << "usage: ornctl COMMAND [ARGS]\n"
         "Profiles are numbered 1 to 5. Every command accepts --help; --version prints the version.\n"
         "Options may stand before or after the command (ornctl --json show = ornctl show --json).\n\n"
         "Commands:\n";
    for (const Command* c : CommandTable::all()) {
        std::string head = commandName(*c) + (c->arguments.empty() ? "" : " " + c->arguments);
        // Two spaces at least end the head: the shell completion reads the arguments from it.
        head.resize(std::max<std::size_t>(30, head.size() + 1), ' ');
        o << "  " << head << " " << c->summary << "\n";
    }
    o << "\nExit status: 0 success, 1 failure, 2 usage error, 3 profile file of another version.\n";
}

// If the longer help text does not end in a newline, one is added so that several helps printed in
// a row stay apart.
void printCommandHelp(std::ostream& o, const Command& c) {
    o << "usage: ornctl " << commandName(c) << (c.arguments.empty() ? "" : " " + c.arguments) << "\n"
      << c.summary << "\n";
    if (!c.help.empty()) o << "\n" << c.help << (c.help.back() == '\n' ? "" : "\n");
}

// Scans every argument, not just the first, so "ornctl show 2 --help" still counts as a help
// request.
bool wantsHelp(const std::vector<std::string>& args) {
    for (const auto& a : args)
        if (a == "--help" || a == "-h") return true;
    return false;
}

// The commands whose first word is `word` when that word alone is no command ("auto").
std::vector<const Command*> commandsOfGroup(const std::string& word) {
    std::vector<const Command*> group;
    for (const Command* c : CommandTable::all())
        if (c->words.size() > 1 && c->words[0] == word) group.push_back(c);
    return group;
}

// Keeps stderr to one line whatever the message holds.
std::string oneLine(std::string s) {
    // Breaks become spaces rather than being removed, so the words on either side stay apart.
    for (char& ch : s)
        if (ch == '\n' || ch == '\r') ch = ' ';
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> words(argv + 1, argv + argc);
    // Options before the command belong to it: "ornctl --json show" is "ornctl show --json".
    std::vector<std::string> leading;
    // Only words longer than one character that start with '-' move. A lone "-" stops the scan and
    // stays as a word.
    while (!words.empty() && words[0].size() > 1 && words[0][0] == '-') {
        leading.push_back(words.front());
        words.erase(words.begin());
    }
    // The + does not short-circuit, so both erases run and every copy of --help and -h leaves the
    // leading options before they are passed on.
    bool help = std::erase(leading, std::string("--help")) + std::erase(leading, std::string("-h")) > 0;
    // A leading --version wins over everything else, including a command and --help.
    if (std::erase(leading, std::string("--version")) > 0) {
        std::cout << orn::VersionLine("ornctl");
        return kExitOk;
    }
    // "ornctl help show" is handled as "ornctl show --help".
    if (!words.empty() && words[0] == "help") {
        help = true;
        words.erase(words.begin());
    }
    if (words.empty()) {
        if (help) {
            printOverview(std::cout);
            return kExitOk;
        }
        std::cerr << "ornctl: no command given (try 'ornctl --help')\n";
        return kExitUsage;
    }
    std::size_t used = 0;
    // used receives how many words the matched command name took, so the command's own arguments
    // start there.
    const Command* c = CommandTable::find(words, used);
    if (c == nullptr) {
        const auto group = commandsOfGroup(words[0]);
        if (group.empty()) {
            std::cerr << "ornctl: unknown command \"" << words[0] << "\" (try 'ornctl --help')\n";
            return kExitUsage;
        }
        // Asking for help on a group prints the help of each member, separated by blank lines.
        if (help || wantsHelp(words)) {
            for (std::size_t i = 0; i < group.size(); ++i) {
                if (i > 0) std::cout << "\n";
                printCommandHelp(std::cout, *group[i]);
            }
            return kExitOk;
        }
        std::cerr << "ornctl: \"" << words[0] << "\" needs one of:";
        for (const Command* g : group) std::cerr << " \"" << commandName(*g) << "\"";
        std::cerr << " (try 'ornctl " << words[0] << " --help')\n";
        return kExitUsage;
    }
    // The leading options are appended after the command's own arguments. For example, "ornctl
    // --json show 2" reaches show as {"2", "--json"}.
    std::vector<std::string> rest(words.begin() + static_cast<std::ptrdiff_t>(used), words.end());
    rest.insert(rest.end(), leading.begin(), leading.end());
    if (help || wantsHelp(rest)) {
        printCommandHelp(std::cout, *c);
        return kExitOk;
    }
    Context ctx(std::cout, std::cerr);
    try {
        ctx.readsOnly = c->readsOnly;
        // The manager is started before run for commands that need it, so a failure to start is
        // reported through the same handlers below.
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
