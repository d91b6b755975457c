// reg list, reg get: the registry store as it is.
#include <filesystem>
#include <ostream>

#include "common/storage/AtomicFile.h"
#include "common/storage/DMUnit.h"
#include "common/storage/StorageError.h"
#include "tools/ornctl/CommandTable.h"

namespace orn::ornctl {
namespace {

// Roots other than the two named ones print as "ROOT" followed by their number.
std::string rootName(RegistryRoot r) {
    switch (r) {
        case RegistryRoot::CurrentUser: return "HKEY_CURRENT_USER";
        case RegistryRoot::LocalMachine: return "HKEY_LOCAL_MACHINE";
        default: return "ROOT" + std::to_string(static_cast<std::uint32_t>(r));
    }
}

// "HKEY_CURRENT_USER\software\x", "HKCU\software\x" or "software\x".
std::pair<RegistryRoot, std::string> splitRoot(const std::string& key) {
    // The key is normalised first, then its first component is upper-cased and compared.
    // "hklm\software\x" gives LocalMachine with "software\x". An unrecognised head such as
    // "software\x" keeps the whole key under CurrentUser.
    const std::string k = normaliseRegistryKey(key);
    const auto sep = k.find('\\');
    std::string head = k.substr(0, sep);
    // Each char is cast to unsigned char before toupper, because toupper is undefined for negative
    // values other than EOF.
    for (char& ch : head) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    // A key with no backslash has an empty rest: "HKCU" alone gives CurrentUser and "".
    const std::string rest = sep == std::string::npos ? std::string() : k.substr(sep + 1);
    if (head == "HKEY_CURRENT_USER" || head == "HKCU") return {RegistryRoot::CurrentUser, rest};
    if (head == "HKEY_LOCAL_MACHINE" || head == "HKLM") return {RegistryRoot::LocalMachine, rest};
    return {RegistryRoot::CurrentUser, k};
}

int list(Context& ctx, const std::vector<std::string>& args) {
    expectArgs("reg list", args, 0, 0);
    RegistryStore& s = ctx.dm().Store();
    ctx.out << "Database: " << s.file().string() << "\n";
    for (const auto& [root, key] : s.listKeys()) {
        ctx.out << rootName(root) << "\\" << key << "\n";
        for (const RegistryValueInfo& v : s.listValues()) {
            // Values are matched to the key being printed by root and by their key after
            // normaliseRegistryKey.
            if (v.root != root || normaliseRegistryKey(v.key) != key) continue;
            ctx.out << "    " << v.name << "  " << registryTypeName(v.type) << "  " << v.size << " bytes";
            if (v.type == RegistryType::Dword) {
                // Only DWORD values show their number, and only when the read succeeds; otherwise
                // just type and size print.
                if (auto d = s.readDword(key, v.name, root)) ctx.out << "  = " << *d;
            }
            ctx.out << "\n";
        }
    }
    return kExitOk;
}

int get(Context& ctx, const std::vector<std::string>& args) {
    expectArgs("reg get KEY VALUE FILE", args, 3, 3);
    const auto [root, key] = splitRoot(args[0]);
    RegistryStore& s = ctx.dm().Store();
    const auto bytes = s.readRaw(key, args[1], root);
    // A missing value is a StorageError that names the store file, and FILE is not created.
    if (!bytes) throw StorageError("no value \"" + args[1] + "\" under \"" + args[0] + "\" in " + s.file().string());
    writeFileAtomically(args[2], *bytes);
    ctx.out << "Wrote " << bytes->size() << " bytes to " << args[2] << "\n";
    return kExitOk;
}

const RegisterCommands kRegistryCommands{
    {{"reg", "list"}, "", "List the registry store's keys and values with type and size", "", list, true, true},
    {{"reg", "get"}, "KEY VALUE FILE", "Write a registry value's raw bytes into FILE",
     "KEY is a key path such as software\\OrnTZ740gmmouse (HKEY_CURRENT_USER\\ may precede it).\n"
     "A DWORD value is written as its 4 little-endian bytes.",
     get, true, true},
};

}  // namespace
}  // namespace orn::ornctl
