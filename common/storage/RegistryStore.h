// The per-user registry of the programs: named binary and DWORD values under case-insensitive key
// paths, kept in one SQLite database that both programs open at the same time.
//
// Every write is its own transaction (WAL journal, busy timeout), so a crash never leaves a torn
// value and two processes can write alternately without losing either's writes. Keys exist on their
// own: a key can be created empty, and creating a key creates its parents.
//
// Errors (corrupt or foreign database, read-only file, full disk, a value of another type than the
// one asked for) throw StorageError naming the database file and the key and value concerned. The
// store never recreates or overwrites a database it cannot read.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace orn {

// Registry roots, with the numbers of the original handles so that a root stored or compared as a
// number keeps its meaning. 0 is the "no root" design-time value.
enum class RegistryRoot : std::uint32_t {
    None = 0,
    CurrentUser = 0x80000001u,
    LocalMachine = 0x80000002u,
};

// Value types, numbered as the original registry numbers them.
enum class RegistryType : int {
    String = 1,
    Binary = 3,
    Dword = 4,
};

std::string_view registryTypeName(RegistryType t);

struct RegistryValueInfo {
    RegistryRoot root = RegistryRoot::CurrentUser;
    std::string key;   // as first created
    std::string name;  // as first written
    RegistryType type = RegistryType::Binary;
    std::size_t size = 0;
};

class RegistryStore {
public:
    // The largest value stored; larger writes throw StorageError. The largest record is 120928
    // bytes, so this leaves ample room while keeping every length well inside SQLite's int.
    static constexpr std::size_t kMaxValueBytes = 16u << 20;

    enum class Access { ReadWrite, ReadOnly };

    // Opens (creating when missing) the database; creates its folder (0700). Throws StorageError
    // when the file is not a usable database. ReadOnly opens an existing database without writing
    // anything, also where its folder cannot be written (a read-only home); every write then
    // throws StorageError.
    explicit RegistryStore(std::filesystem::path databaseFile, Access access = Access::ReadWrite);
    ~RegistryStore();
    RegistryStore(const RegistryStore&) = delete;
    RegistryStore& operator=(const RegistryStore&) = delete;

    // $XDG_CONFIG_HOME/orn/registry.sqlite3 (default ~/.config/orn/).
    static std::filesystem::path defaultPath();

    const std::filesystem::path& file() const { return file_; }
    bool readOnly() const { return readOnly_; }

    // Key paths use '\' between levels; leading, trailing and doubled separators are ignored.
    // Returns whether the key exists afterwards. With create, missing keys (and parents) are made.
    bool openKey(std::string_view key, bool create, RegistryRoot root = RegistryRoot::CurrentUser);
    bool keyExists(std::string_view key, RegistryRoot root = RegistryRoot::CurrentUser);
    bool valueExists(std::string_view key, std::string_view name,
                     RegistryRoot root = RegistryRoot::CurrentUser);
    // Type and size of a value, nullopt when missing.
    std::optional<RegistryValueInfo> valueInfo(std::string_view key, std::string_view name,
                                               RegistryRoot root = RegistryRoot::CurrentUser);

    // nullopt when the value (or its key) does not exist; StorageError when it has another type.
    std::optional<std::vector<std::uint8_t>> readBinary(std::string_view key, std::string_view name,
                                                        RegistryRoot root = RegistryRoot::CurrentUser);
    std::optional<std::uint32_t> readDword(std::string_view key, std::string_view name,
                                           RegistryRoot root = RegistryRoot::CurrentUser);
    // The raw bytes of a value of any type (a DWORD as 4 little-endian bytes).
    std::optional<std::vector<std::uint8_t>> readRaw(std::string_view key, std::string_view name,
                                                     RegistryRoot root = RegistryRoot::CurrentUser);
    // readBinary into `out`, reusing its storage (records are large, and a fresh buffer for each
    // read costs more than the read). False, with `out` untouched, when the value is missing.
    bool readBinaryInto(std::string_view key, std::string_view name, std::vector<std::uint8_t>& out,
                        RegistryRoot root = RegistryRoot::CurrentUser);
    // Whether the value exists and its raw bytes are exactly `bytes`, without copying them out.
    bool holdsBytes(std::string_view key, std::string_view name, std::span<const std::uint8_t> bytes,
                    RegistryRoot root = RegistryRoot::CurrentUser);

    // Creates the key when missing and replaces the value (whatever its previous type), in one
    // transaction.
    void writeBinary(std::string_view key, std::string_view name, std::span<const std::uint8_t> bytes,
                     RegistryRoot root = RegistryRoot::CurrentUser);
    void writeDword(std::string_view key, std::string_view name, std::uint32_t value,
                    RegistryRoot root = RegistryRoot::CurrentUser);

    bool deleteValue(std::string_view key, std::string_view name,
                     RegistryRoot root = RegistryRoot::CurrentUser);

    // Runs `change` as one write transaction (BEGIN IMMEDIATE, waiting out another program's
    // write within the busy timeout): what it reads no other program changes before what it
    // writes is committed, so a read-modify-write loses nobody's change. The reads and writes
    // inside join it, as do nested calls; other threads of this process wait for it. An exception
    // from `change` rolls everything back and propagates.
    void transaction(const std::function<void()>& change);

    // Every key of every root, sorted; every value with type and size, sorted by key then name.
    std::vector<std::pair<RegistryRoot, std::string>> listKeys();
    std::vector<RegistryValueInfo> listValues();

    // Caps the database at `pages` pages; lets tests meet a full disk without filling one.
    void limitPagesForTesting(unsigned pages);

private:
    struct Stmt;
    // Statements are prepared once per store and kept; one in use elsewhere (another thread, a
    // nested call) is not shared: the second user prepares its own.
    struct CachedStatement {
        sqlite3_stmt* stmt = nullptr;
        bool inUse = false;
    };
    [[noreturn]] void fail(std::string_view action, std::string_view key, std::string_view name, int rc);
    void exec(const char* sql, std::string_view key = {}, std::string_view name = {});
    void begin(std::string_view key, std::string_view name);
    void commit(std::string_view key, std::string_view name);
    class Tx;
    void write(RegistryRoot root, std::string_view key, std::string_view name, RegistryType type,
               std::span<const std::uint8_t> bytes);
    void ensureKey(RegistryRoot root, const std::string& key, std::string_view name);
    std::optional<std::pair<RegistryType, std::vector<std::uint8_t>>> read(RegistryRoot root,
                                                                         const std::string& key,
                                                                         std::string_view name);

    template <class F>
    bool withValue(RegistryRoot root, const std::string& key, std::string_view name, F use);

    std::filesystem::path file_;
    bool readOnly_ = false;
    sqlite3* db_ = nullptr;
    std::mutex cacheLock_;
    std::recursive_mutex txLock_;  // the thread whose transaction is open
    int txDepth_ = 0;
    std::unordered_map<const char*, CachedStatement> cache_;  // keyed by the SQL literal
};

// Normalised form of a key path: '/'-free, no leading, trailing or doubled '\'.
std::string normaliseRegistryKey(std::string_view key);

}  // namespace orn
