// The command table of ornctl. Each group of commands lives in its own *Commands.cpp file and
// registers itself with one line:
//
//     static const orn::ornctl::RegisterCommands kGroup{{...}, {...}};
//
// A command's run function gets the words after the command's name (with "--help" already
// handled) and returns the exit code: 0 success, 3 a profile file of another version, 2 a usage
// error, 1 any other failure. Throwing UsageError gives 2, any other exception 1; main prints
// exactly one line on stderr for either.
#pragma once

#include <functional>
#include <initializer_list>
#include <iosfwd>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace orn {
class TDM;
}

namespace orn::ornctl {

enum ExitCode : int {
    kExitOk = 0,
    kExitFailure = 1,
    kExitUsage = 2,
    kExitProfileVersion = 3,
};

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A failure with its own exit code and the one line to print.
class ExitError : public std::runtime_error {
public:
    ExitError(int code, const std::string& message) : std::runtime_error(message), code_(code) {}
    int code() const { return code_; }

private:
    int code_;
};

class Context {
public:
    Context(std::ostream& out, std::ostream& err);
    ~Context();

    // The profile manager, created on first use with the programs' own start-up (config.ini
    // beside the executable, the XDG registry and documents folders).
    TDM& dm();
    std::ostream& out;
    std::ostream& err;
    // Set before dm() is first used: the command only reads.
    bool readsOnly = false;

private:
    std::unique_ptr<TDM> dm_;
};

struct Command {
    std::vector<std::string> words;  // e.g. {"reg", "list"}
    std::string arguments;           // e.g. "KEY VALUE FILE"
    std::string summary;             // one line for the overview
    std::string help;                // further lines for "ornctl CMD --help" (may be empty)
    std::function<int(Context&, const std::vector<std::string>& args)> run;
    // Commands run the manager's start-up first, as the programs do; a command that must not
    // touch the stored profiles (none of the storage commands) may set this false.
    bool startsManager = true;
    // Reads the store and changes nothing: an existing store is opened read-only, so that the
    // command also works where the store cannot be written (a read-only home).
    bool readsOnly = false;
};

class CommandTable {
public:
    static void add(Command c);
    // Sorted by name.
    static std::vector<const Command*> all();
    // The command whose words are the longest prefix of argv; `used` = how many words it took.
    static const Command* find(const std::vector<std::string>& argv, std::size_t& used);
};

struct RegisterCommands {
    RegisterCommands(std::initializer_list<Command> commands);
};

// Helpers shared by the groups.
std::string commandName(const Command& c);
// "1".."5" -> slot 0..4; anything else throws UsageError.
int parseSlot(std::string_view text);
// Throws UsageError ("usage: ornctl <usage>", or the unknown option) unless args.size() lies in
// [min, max].
void expectArgs(std::string_view usage, const std::vector<std::string>& args, std::size_t min, std::size_t max);

}  // namespace orn::ornctl
