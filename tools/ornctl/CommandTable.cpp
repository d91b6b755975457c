/*
 * Holds the registry of ornctl commands and the helpers the command groups share. Groups add
 * themselves during static initialisation, and the dispatcher picks the command whose words form
 * the longest prefix of the arguments. Context builds the profile manager on first use, and opens
 * an existing store read-only for commands that only read.
 */
#include "tools/ornctl/CommandTable.h"

#include <algorithm>
#include <filesystem>
#include <ostream>

#include "common/storage/DMUnit.h"
#include "common/storage/RegistryStore.h"

namespace orn::ornctl {

namespace {
std::vector<Command>& table() {
    // A function-local static is built on first use, so registrations from other files work
    // whatever their static initialisation order.
    static std::vector<Command> t;  // filled during static initialisation, read-only afterwards
    return t;
}
}  // namespace

Context::Context(std::ostream& o, std::ostream& e) : out(o), err(e) {}
Context::~Context() = default;

TDM& Context::dm() {
    // Once built, the same manager is returned, so readsOnly only counts if it is set before the
    // first call.
    if (dm_) return *dm_;
    TDMOptions options;
    std::error_code ec;
    // A store yet to be made is made as the programs' first start makes it.
    if (readsOnly && std::filesystem::exists(RegistryStore::defaultPath(), ec))
        options.store = std::make_shared<RegistryStore>(RegistryStore::defaultPath(), RegistryStore::Access::ReadOnly);
    dm_ = std::make_unique<TDM>(std::move(options));
    return *dm_;
}

void CommandTable::add(Command c) { table().push_back(std::move(c)); }

std::vector<const Command*> CommandTable::all() {
    std::vector<const Command*> out;
    for (const Command& c : table()) out.push_back(&c);
    // The pointers stay valid only while no further command is added to the table.
    std::sort(out.begin(), out.end(), [](const Command* a, const Command* b) { return a->words < b->words; });
    return out;
}

const Command* CommandTable::find(const std::vector<std::string>& argv, std::size_t& used) {
    const Command* best = nullptr;
    used = 0;
    for (const Command& c : table()) {
        // Only a strictly longer match replaces the best, so of two equal-length matches the first
        // registered wins; a command with no words never matches.
        if (c.words.size() > argv.size() || c.words.size() <= used) continue;
        if (std::equal(c.words.begin(), c.words.end(), argv.begin())) {
            best = &c;
            used = c.words.size();
        }
    }
    return best;
}

RegisterCommands::RegisterCommands(std::initializer_list<Command> commands) {
    for (const Command& c : commands) CommandTable::add(c);
}

std::string commandName(const Command& c) {
    std::string n;
    for (const auto& w : c.words) n += (n.empty() ? "" : " ") + w;
    return n;
}

int parseSlot(std::string_view text) {
    // "3" gives slot 2; "0", "6" and "10" throw.
    if (text.size() == 1 && text[0] >= '1' && text[0] <= '5') return text[0] - '1';
    throw UsageError("SLOT must be a profile number from 1 to 5, not \"" + std::string(text) + "\"");
}

void expectArgs(std::string_view usage, const std::vector<std::string>& args, std::size_t min, std::size_t max) {
    for (const auto& a : args)
        if (a.size() > 1 && a[0] == '-') throw UsageError("unknown option " + a + " (usage: ornctl " + std::string(usage) + ")");
    if (args.size() < min || args.size() > max) throw UsageError("usage: ornctl " + std::string(usage));
}

}  // namespace orn::ornctl
