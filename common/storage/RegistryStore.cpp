/*
 * Keeps a registry-like tree of keys and typed values in an SQLite database, matched by
 * case-folded key and value name. The constructor creates or opens the file, and a read-only store
 * falls back to an immutable open when WAL shared memory cannot be made. Statements run through
 * Stmt, which lends out one prepared statement per SQL literal. Writes run through Tx, which opens
 * a single BEGIN IMMEDIATE for the outermost nesting under a recursive lock. Every error goes
 * through fail, which rolls back an open transaction and throws StorageError naming the value.
 */
#include "common/storage/RegistryStore.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>

#include "common/records/WideText.h"
#include "common/storage/AtomicFile.h"
#include "common/storage/Paths.h"
#include "common/storage/StorageError.h"

namespace orn {

namespace fs = std::filesystem;

namespace {

// Keys and value names compare case-insensitively for all of Unicode, not only ASCII: rows carry
// the case-folded form as their identity and the spelling of their first writer for display.
std::string fold(std::string_view s) {
    // Plain ASCII folds to lower case, as ICU would fold it.
    if (std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        // This path needs no ICU call: "KeyName" becomes "keyname".
        std::string out(s);
        for (char& c : out)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return out;
    }
    const std::u16string in = utf8ToUtf16(s);
    // An input whose UTF-16 form is empty folds to the empty string.
    if (in.empty()) return {};
    // The buffer leaves room for folds that lengthen the text, as ß becomes ss.
    std::u16string out(in.size() * 3 + 4, u'\0');
    UErrorCode err = U_ZERO_ERROR;
    const int32_t n = u_strFoldCase(reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()),
                                    reinterpret_cast<const UChar*>(in.data()), static_cast<int32_t>(in.size()),
                                    U_FOLD_CASE_DEFAULT, &err);
    // If ICU fails, the unfolded text serves as the identity.
    if (U_FAILURE(err)) return std::string(s);
    out.resize(static_cast<std::size_t>(n));
    return utf16ToUtf8(out);
}

// Both tables are keyed by root and folded names; values are not tied to key rows, which is why
// listValues uses a left join.
const char* kSchema =
    "CREATE TABLE IF NOT EXISTS reg_keys("
    " root INTEGER NOT NULL, fold TEXT NOT NULL, path TEXT NOT NULL,"
    " PRIMARY KEY(root, fold)) WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS reg_values("
    " root INTEGER NOT NULL, key_fold TEXT NOT NULL, name_fold TEXT NOT NULL, name TEXT NOT NULL,"
    " type INTEGER NOT NULL, data BLOB NOT NULL,"
    " PRIMARY KEY(root, key_fold, name_fold)) WITHOUT ROWID;";

// Key "a\b" with name "x" gives "a\b\x" in quotes; an empty key gives the name alone, and an empty
// name gives the key alone.
std::string quoted(std::string_view key, std::string_view name) {
    std::string v = "\"";
    v += key;
    if (!name.empty()) {
        if (!key.empty()) v += "\\";
        v += name;
    }
    v += "\"";
    return v;
}

}  // namespace

// Any number outside the enum, such as a foreign row's type, gives REG_UNKNOWN.
std::string_view registryTypeName(RegistryType t) {
    switch (t) {
        case RegistryType::String: return "REG_SZ";
        case RegistryType::Binary: return "REG_BINARY";
        case RegistryType::Dword: return "REG_DWORD";
    }
    return "REG_UNKNOWN";
}

// Empty segments are dropped, so leading, trailing and doubled backslashes vanish: "\a\\b\"
// becomes "a\b".
std::string normaliseRegistryKey(std::string_view key) {
    std::string out;
    std::size_t i = 0;
    while (i < key.size()) {
        // find returns npos on the last segment, and min clamps it to the end of the key.
        const std::size_t j = std::min(key.find('\\', i), key.size());
        if (j > i) {
            if (!out.empty()) out += '\\';
            out.append(key.substr(i, j - i));
        }
        // At the end j equals the size, so i passes it and the loop stops.
        i = j + 1;
    }
    return out;
}

// Lends out the cached statement for an SQL literal when it is free, else prepares one; the
// destructor hands it back.
struct RegistryStore::Stmt {
    RegistryStore& store;
    sqlite3_stmt* s = nullptr;
    std::string_view key, name;
    CachedStatement* cached = nullptr;  // null: prepared for this use only
    // `sql` must be a literal: its address names the cached statement.
    Stmt(RegistryStore& st, const char* sql, std::string_view k, std::string_view n) : store(st), key(k), name(n) {
        {
            std::lock_guard lock(store.cacheLock_);
            // A new entry starts with no statement.
            auto [it, added] = store.cache_.try_emplace(sql);
            // A free and prepared entry is reused without preparing again.
            if (!it->second.inUse && it->second.stmt != nullptr) {
                cached = &it->second;
                cached->inUse = true;
                s = cached->stmt;
                return;
            }
            // Only the Stmt that added the entry fills it. A busy entry, such as the same SQL in
            // use further up the stack, or one whose earlier prepare failed, gets a one-off
            // statement that is finalised on release.
            if (added) {
                cached = &it->second;
                cached->inUse = true;
            }
        }
        // Preparing happens outside the lock; PERSISTENT tells SQLite the cached statement is
        // long-lived.
        const int rc = sqlite3_prepare_v3(store.db_, sql, -1, cached ? SQLITE_PREPARE_PERSISTENT : 0, &s, nullptr);
        if (rc != SQLITE_OK) {
            // Released before fail throws, so the entry is not left marked in use.
            release();
            store.fail("cannot read", key, name, rc);
        }
        if (cached) {
            std::lock_guard lock(store.cacheLock_);
            cached->stmt = s;
        }
    }
    // Runs on every exit, including exceptions thrown by bind or step.
    ~Stmt() { release(); }
    // A kept statement is reset at once: left stepping, it would hold a read of the database open.
    void release() {
        if (cached == nullptr) {
            // sqlite3_finalize accepts a null statement, as after a failed prepare.
            sqlite3_finalize(s);
        } else {
            if (s != nullptr) {
                // Cleared so that the next borrower starts with no row and no old bindings.
                sqlite3_reset(s);
                sqlite3_clear_bindings(s);
            }
            std::lock_guard lock(store.cacheLock_);
            cached->inUse = false;
        }
        s = nullptr;
        cached = nullptr;
    }
    void text(int i, std::string_view t) {
        // SQLITE_TRANSIENT makes SQLite copy the text, so a temporary such as fold's result may
        // die after the bind.
        check(sqlite3_bind_text64(s, i, t.data(), t.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
    }
    void integer(int i, long long v) { check(sqlite3_bind_int64(s, i, v)); }
    // Not copied: the bytes outlive the statement's use, which ends (reset, bindings cleared)
    // before the writer returns. A zero-length blob must not bind as NULL.
    void blob(int i, std::span<const std::uint8_t> b) {
        // An empty span's data() may be null; passing "" keeps a zero-length blob from becoming
        // NULL in a NOT NULL column.
        check(sqlite3_bind_blob64(s, i, b.empty() ? "" : static_cast<const void*>(b.data()), b.size(),
                                  SQLITE_STATIC));
    }
    void check(int rc) {
        if (rc != SQLITE_OK) store.fail("cannot bind", key, name, rc);
    }
    // True when a row is ready, false when done.
    bool step(std::string_view action) {
        // Any result other than ROW or DONE throws through fail with the action given.
        const int rc = sqlite3_step(s);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        store.fail(action, key, name, rc);
    }
};

namespace {
// A file name as an SQLite URI ("file:" and the path, percent-encoded where it could be misread).
std::string fileUri(const fs::path& p) {
    // "/a b?" becomes "file:/a%20b%3F", so '?', '#' and '%' in a path cannot be read as URI
    // syntax.
    std::string out = "file:";
    for (const unsigned char c : p.string()) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            char hex[4];
            // hex holds "%XX" and the terminating zero.
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}
// A new database appears whole: it is made under a name of its own with its schema and journal
// mode, then linked into place, so a program starting at the same moment finds either no file or
// a complete registry, and the later of two uses the earlier's. Failures are left to the open
// that follows, which names them.
void createDatabaseWhole(const fs::path& file) {
    static std::atomic<unsigned> counter{0};
    // The pid keeps programs apart, and the counter keeps calls within one process apart.
    const fs::path temp = file.string() + ".new-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(temp.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // WAL is set before the file appears, so every opener finds it already in WAL mode.
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, "PRAGMA journal_mode=WAL;", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr);
    sqlite3_close(db);
    // EEXIST: another program was first. Any other failure is named by the open that follows.
    const bool linked = rc == SQLITE_OK && ::link(temp.c_str(), file.c_str()) == 0;
    (void)linked;
    // The temporary name and any WAL or shared-memory companions go; after a link the database
    // lives on under its final name only.
    for (const char* suffix : {"", "-wal", "-shm"}) ::unlink((temp.string() + suffix).c_str());
}

}  // namespace

RegistryStore::RegistryStore(fs::path databaseFile, Access access)
    : file_(std::move(databaseFile)), readOnly_(access == Access::ReadOnly) {
    std::error_code ec;
    const fs::path dir = file_.parent_path();
    // Only a writable store creates the folder.
    if (!readOnly_ && !dir.empty() && !fs::exists(dir, ec)) {
        fs::create_directories(dir, ec);
        std::error_code there;
        // is_directory is checked rather than ec, so a folder that another program made meanwhile
        // counts as made.
        if (!fs::is_directory(dir, there)) throw StorageError("cannot create the folder of the registry database \"" + file_.string() +
                                   "\": " + ec.message());
        ::chmod(dir.c_str(), 0700);
    }
    // SQLite would wait for ever reading a FIFO put in the database's place.
    if (const std::string odd = notRegularFileText(file_); !odd.empty())
        throw StorageError("cannot open the registry database: " + odd);
    // A read-only store never creates the file.
    if (readOnly_ && !fs::exists(file_, ec))
        throw StorageError("cannot open the registry database \"" + file_.string() + "\": no such file");
    auto open = [this](const std::string& name, int flags) {
        // FULLMUTEX serialises the connection's use across threads.
        const int rc = sqlite3_open_v2(name.c_str(), &db_, flags | SQLITE_OPEN_FULLMUTEX, nullptr);
        if (rc != SQLITE_OK) {
            const std::string msg = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
            sqlite3_close(db_);
            db_ = nullptr;
            throw StorageError("cannot open the registry database \"" + file_.string() + "\": " + msg);
        }
        // A lock held by another program is waited on for up to 10 seconds before the call fails.
        sqlite3_busy_timeout(db_, 10000);
        // With extended codes on, the checks below compare rc & 0xFF to get the primary code.
        sqlite3_extended_result_codes(db_, 1);
    };
    // Cached statements are finalised before sqlite3_close, which would otherwise fail with
    // statements still open.
    auto closeAll = [this] {
        for (auto& [sql, c] : cache_) sqlite3_finalize(c.stmt);
        cache_.clear();
        sqlite3_close(db_);
        db_ = nullptr;
    };
    if (readOnly_) {
        open(fileUri(file_), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
        // A database in the WAL journal needs its shared-memory file, which cannot be made in a
        // folder that cannot be written. Nobody can write the database there either, so it is
        // read as unchanging.
        const int rc = sqlite3_exec(db_, "SELECT count(*) FROM sqlite_master;", nullptr, nullptr, nullptr);
        // SQLITE_READONLY_* and SQLITE_CANTOPEN_* variants share these primary codes.
        if ((rc & 0xFF) == SQLITE_READONLY || (rc & 0xFF) == SQLITE_CANTOPEN) {
            closeAll();
            // immutable=1 makes SQLite skip locking and change detection for this file.
            open(fileUri(file_) + "?immutable=1", SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
        }
    } else {
        // Open still passes CREATE, so a failed whole creation is named by this open.
        if (!fs::exists(file_, ec)) createDatabaseWhole(file_);
        open(file_.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    }
    try {
        // Reading the schema first makes a damaged or foreign file fail here, before anything
        // could be written into it.
        exec("SELECT count(*) FROM sqlite_master;");
        bool hasSchema = false;
        {
            // Only both tables give 2; a database with one of them counts as unprepared and gets
            // the CREATE IF NOT EXISTS schema.
            Stmt check(*this, "SELECT count(*) FROM sqlite_master WHERE name IN ('reg_keys','reg_values');", {}, {});
            check.step("cannot read");
            hasSchema = sqlite3_column_int(check.s, 0) == 2;
        }
        if (readOnly_) {
            if (!hasSchema) throw StorageError("registry database \"" + file_.string() + "\" holds no registry yet");
        } else {
            // A database the user may only read still serves reads; its writes fail with the
            // value's name in the message.
            // In WAL mode a commit is atomic without a flush of its own; the log is flushed at
            // checkpoints, so a crash loses at most the newest writes, never tears one.
            exec("PRAGMA synchronous=NORMAL;");
            // A read-only result is accepted, so a database the user may only read still opens.
            const int wal = sqlite3_exec(db_, "PRAGMA journal_mode=WAL;", nullptr, nullptr, nullptr);
            if (wal != SQLITE_OK && (wal & 0xFF) != SQLITE_READONLY) fail("cannot use the database", {}, {}, wal);
            if (!hasSchema) exec(kSchema);
        }
    } catch (...) {
        // A constructor that throws runs no destructor, so the connection and statements are
        // closed here before rethrowing.
        closeAll();
        throw;
    }
}

// Finalises the cached statements first, for the same reason as closeAll.
RegistryStore::~RegistryStore() {
    for (auto& [sql, c] : cache_) sqlite3_finalize(c.stmt);
    sqlite3_close(db_);
}

// With XDG_CONFIG_HOME unset this is ~/.config/orn/registry.sqlite3.
fs::path RegistryStore::defaultPath() { return configHome() / "orn" / "registry.sqlite3"; }

void RegistryStore::fail(std::string_view action, std::string_view key, std::string_view name, int rc) {
    std::string msg = "registry database \"" + file_.string() + "\": " + std::string(action);
    // This gives, for example: registry database "/p": cannot write value "k\n": <SQLite message>.
    if (!key.empty() || !name.empty()) msg += " value " + quoted(key, name);
    msg += ": ";
    msg += db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    // Autocommit 0 means a transaction is open; rolling it back here leaves the connection usable,
    // and Tx's destructor then finds none to roll back.
    if (db_ && sqlite3_get_autocommit(db_) == 0) sqlite3_exec(db_, "ROLLBACK;", nullptr, nullptr, nullptr);
    throw StorageError(msg);
}

void RegistryStore::exec(const char* sql, std::string_view key, std::string_view name) {
    const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) fail("cannot use the database for", key, name, rc);
}

void RegistryStore::begin(std::string_view key, std::string_view name) {
    // IMMEDIATE takes the write lock at the start, so the busy wait happens here and reads inside
    // the transaction cannot be overtaken by another writer.
    Stmt b(*this, "BEGIN IMMEDIATE;", key, name);
    b.step("cannot use the database for");
}

void RegistryStore::commit(std::string_view key, std::string_view name) {
    Stmt c(*this, "COMMIT;", key, name);
    c.step("cannot write");
}

// One write transaction, or a part of the one this thread has open.
class RegistryStore::Tx {
public:
    // The lock is held for the Tx's whole life; being recursive, it lets the same thread nest
    // transactions.
    Tx(RegistryStore& s, std::string_view key, std::string_view name) : s_(s), lock_(s.txLock_), key_(key), name_(name) {
        // Only the outermost Tx begins and commits.
        outer_ = s_.txDepth_ == 0;
        if (outer_) s_.begin(key_, name_);
        ++s_.txDepth_;
    }
    void commit() {
        // An inner commit only marks itself done; the outermost Tx commits for all of them.
        if (outer_) s_.commit(key_, name_);
        done_ = true;
    }
    ~Tx() {
        --s_.txDepth_;
        // An outermost Tx left by an exception rolls back, unless fail already did.
        if (outer_ && !done_ && sqlite3_get_autocommit(s_.db_) == 0)
            sqlite3_exec(s_.db_, "ROLLBACK;", nullptr, nullptr, nullptr);
    }
    Tx(const Tx&) = delete;
    Tx& operator=(const Tx&) = delete;

private:
    RegistryStore& s_;
    std::unique_lock<std::recursive_mutex> lock_;
    std::string key_, name_;
    bool outer_ = false;
    bool done_ = false;
};

// Writes made inside change join this transaction through txDepth_; if change throws, the Tx
// destructor rolls everything back.
void RegistryStore::transaction(const std::function<void()>& change) {
    Tx tx(*this, {}, {});
    change();
    tx.commit();
}

// For "a\b\c" the rows are "a", "a\b" and "a\b\c".
void RegistryStore::ensureKey(RegistryRoot root, const std::string& key, std::string_view name) {
    // Every ancestor exists on its own, as a created registry key does.
    std::size_t pos = 0;
    for (;;) {
        const std::size_t sep = key.find('\\', pos);
        // On the last segment sep is npos, and substr takes the whole key.
        const std::string part = key.substr(0, sep);
        // DO NOTHING keeps the spelling of the first writer of a key.
        Stmt ins(*this, "INSERT INTO reg_keys(root, fold, path) VALUES(?1, ?2, ?3) ON CONFLICT DO NOTHING;", key, name);
        ins.integer(1, static_cast<long long>(root));
        ins.text(2, fold(part));
        ins.text(3, part);
        ins.step("cannot create the key of");
        if (sep == std::string::npos) break;
        pos = sep + 1;
    }
}

bool RegistryStore::openKey(std::string_view keyIn, bool create, RegistryRoot root) {
    const std::string key = normaliseRegistryKey(keyIn);
    // The empty key is the root, which always exists.
    if (key.empty()) return true;
    // An existing key is answered without taking the write lock.
    if (keyExists(key, root)) return true;
    if (!create) return false;
    Tx tx(*this, key, {});
    ensureKey(root, key, {});
    tx.commit();
    return true;
}

bool RegistryStore::keyExists(std::string_view keyIn, RegistryRoot root) {
    const std::string key = normaliseRegistryKey(keyIn);
    if (key.empty()) return true;
    Stmt q(*this, "SELECT 1 FROM reg_keys WHERE root=?1 AND fold=?2;", key, {});
    q.integer(1, static_cast<long long>(root));
    q.text(2, fold(key));
    // step is true exactly when a matching row exists.
    return q.step("cannot read key for");
}

// Runs `use(type, bytes)` on the value while its row is current; false when it is missing.
template <class F>
bool RegistryStore::withValue(RegistryRoot root, const std::string& key, std::string_view name, F use) {
    // The span passed to use points into the statement's current row, so it is valid only during
    // the call.
    Stmt q(*this, "SELECT type, data FROM reg_values WHERE root=?1 AND key_fold=?2 AND name_fold=?3;", key, name);
    q.integer(1, static_cast<long long>(root));
    q.text(2, fold(key));
    q.text(3, fold(name));
    if (!q.step("cannot read")) return false;
    const auto type = static_cast<RegistryType>(sqlite3_column_int(q.s, 0));
    const auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(q.s, 1));
    const int n = sqlite3_column_bytes(q.s, 1);
    // SQLite gives a null pointer for a zero-length blob, which becomes an empty span.
    use(type, p && n > 0 ? std::span(p, static_cast<std::size_t>(n)) : std::span<const std::uint8_t>());
    return true;
}

std::optional<std::pair<RegistryType, std::vector<std::uint8_t>>> RegistryStore::read(RegistryRoot root,
                                                                                   const std::string& key,
                                                                                   std::string_view name) {
    std::optional<std::pair<RegistryType, std::vector<std::uint8_t>>> out;
    withValue(root, key, name, [&](RegistryType type, std::span<const std::uint8_t> bytes) {
        // Copies the bytes, since the row goes away when the Stmt is released.
        out.emplace(type, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    });
    return out;
}

bool RegistryStore::readBinaryInto(std::string_view keyIn, std::string_view name, std::vector<std::uint8_t>& out,
                                   RegistryRoot root) {
    const std::string key = normaliseRegistryKey(keyIn);
    std::optional<RegistryType> other;
    // out keeps its capacity, and is left untouched when the value is missing or of another type.
    const bool found = withValue(root, key, name, [&](RegistryType type, std::span<const std::uint8_t> bytes) {
        if (type == RegistryType::Binary)
            out.assign(bytes.begin(), bytes.end());
        else
            other = type;
    });
    // Throws only after withValue has released the statement.
    if (other)
        throw StorageError("registry database \"" + file_.string() + "\": value " + quoted(key, name) + " is " +
                           std::string(registryTypeName(*other)) + ", not REG_BINARY");
    return found;
}

bool RegistryStore::holdsBytes(std::string_view keyIn, std::string_view name, std::span<const std::uint8_t> bytes,
                               RegistryRoot root) {
    bool same = false;
    // The type is not compared, and a missing value gives false.
    withValue(root, normaliseRegistryKey(keyIn), name, [&](RegistryType, std::span<const std::uint8_t> stored) {
        same = std::equal(stored.begin(), stored.end(), bytes.begin(), bytes.end());
    });
    return same;
}

bool RegistryStore::valueExists(std::string_view key, std::string_view name, RegistryRoot root) {
    return read(root, normaliseRegistryKey(key), name).has_value();
}

std::optional<RegistryValueInfo> RegistryStore::valueInfo(std::string_view keyIn, std::string_view name,
                                                          RegistryRoot root) {
    const std::string key = normaliseRegistryKey(keyIn);
    auto v = read(root, key, name);
    if (!v) return std::nullopt;
    // size is the stored byte count.
    return RegistryValueInfo{root, key, std::string(name), v->first, v->second.size()};
}

std::optional<std::vector<std::uint8_t>> RegistryStore::readBinary(std::string_view keyIn, std::string_view name,
                                                                  RegistryRoot root) {
    const std::string key = normaliseRegistryKey(keyIn);
    auto v = read(root, key, name);
    if (!v) return std::nullopt;
    if (v->first != RegistryType::Binary)
        throw StorageError("registry database \"" + file_.string() + "\": value " + quoted(key, name) + " is " +
                           std::string(registryTypeName(v->first)) + ", not REG_BINARY");
    return std::move(v->second);
}

std::optional<std::uint32_t> RegistryStore::readDword(std::string_view keyIn, std::string_view name,
                                                     RegistryRoot root) {
    const std::string key = normaliseRegistryKey(keyIn);
    auto v = read(root, key, name);
    if (!v) return std::nullopt;
    // A DWORD must be exactly 4 bytes; any other type or length throws.
    if (v->first != RegistryType::Dword || v->second.size() != 4)
        throw StorageError("registry database \"" + file_.string() + "\": value " + quoted(key, name) + " is " +
                           std::string(registryTypeName(v->first)) + " of " + std::to_string(v->second.size()) +
                           " bytes, not REG_DWORD");
    const auto& b = v->second;
    // The bytes are little-endian: 04 03 02 01 gives 0x01020304.
    return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
           static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}

std::optional<std::vector<std::uint8_t>> RegistryStore::readRaw(std::string_view key, std::string_view name,
                                                               RegistryRoot root) {
    auto v = read(root, normaliseRegistryKey(key), name);
    if (!v) return std::nullopt;
    return std::move(v->second);
}

void RegistryStore::write(RegistryRoot root, std::string_view keyIn, std::string_view name, RegistryType type,
                          std::span<const std::uint8_t> bytes) {
    const std::string key = normaliseRegistryKey(keyIn);
    // The size is checked before any database access.
    if (bytes.size() > kMaxValueBytes)
        throw StorageError("registry database \"" + file_.string() + "\": value " + quoted(key, name) + " of " +
                           std::to_string(bytes.size()) + " bytes is larger than the " +
                           std::to_string(kMaxValueBytes) + " bytes a value may hold");
    // The apply saves every record each time. A value that already holds these bytes is left
    // alone: no copy of a large record into SQLite, and no wait for the write lock that the
    // other program may hold.
    bool unchanged = false;
    // This read runs outside any transaction, so an unchanged value needs no write lock.
    withValue(root, key, name, [&](RegistryType stored, std::span<const std::uint8_t> data) {
        unchanged = stored == type && std::equal(data.begin(), data.end(), bytes.begin(), bytes.end());
    });
    if (unchanged) return;
    Tx tx(*this, key, name);
    // A value under the root key gets no key row; listValues covers that case.
    if (!key.empty()) ensureKey(root, key, name);
    {
        Stmt up(*this,
                "INSERT INTO reg_values(root, key_fold, name_fold, name, type, data) VALUES(?1, ?2, ?3, ?4, ?5, ?6)"
                " ON CONFLICT(root, key_fold, name_fold) DO UPDATE SET type=excluded.type, data=excluded.data;",
                key, name);
        up.integer(1, static_cast<long long>(root));
        up.text(2, fold(key));
        up.text(3, fold(name));
        up.text(4, name);
        up.integer(5, static_cast<int>(type));
        up.blob(6, bytes);
        up.step("cannot write");
    }
    tx.commit();
}

void RegistryStore::writeBinary(std::string_view key, std::string_view name, std::span<const std::uint8_t> bytes,
                                RegistryRoot root) {
    write(root, key, name, RegistryType::Binary, bytes);
}

void RegistryStore::writeDword(std::string_view key, std::string_view name, std::uint32_t value, RegistryRoot root) {
    // Stored little-endian, to match readDword.
    const std::uint8_t b[4] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                               static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
    write(root, key, name, RegistryType::Dword, b);
}

bool RegistryStore::deleteValue(std::string_view keyIn, std::string_view name, RegistryRoot root) {
    const std::string key = normaliseRegistryKey(keyIn);
    // The recursive lock also lets this run inside the same thread's open transaction, where the
    // delete joins it.
    const std::lock_guard tx(txLock_);  // not inside another thread's transaction
    Stmt del(*this, "DELETE FROM reg_values WHERE root=?1 AND key_fold=?2 AND name_fold=?3;", key, name);
    del.integer(1, static_cast<long long>(root));
    del.text(2, fold(key));
    del.text(3, fold(name));
    del.step("cannot delete");
    // The count is that of this DELETE, read while the lock is held.
    return sqlite3_changes(db_) > 0;
}

std::vector<std::pair<RegistryRoot, std::string>> RegistryStore::listKeys() {
    std::vector<std::pair<RegistryRoot, std::string>> out;
    // Ordered by folded path, so the order ignores case.
    Stmt q(*this, "SELECT root, path FROM reg_keys ORDER BY root, fold;", {}, {});
    while (q.step("cannot list keys")) {
        out.emplace_back(static_cast<RegistryRoot>(sqlite3_column_int64(q.s, 0)),
                         reinterpret_cast<const char*>(sqlite3_column_text(q.s, 1)));
    }
    return out;
}

std::vector<RegistryValueInfo> RegistryStore::listValues() {
    std::vector<RegistryValueInfo> out;
    // coalesce gives the folded key when no key row exists, as for root values, whose key folds to
    // "".
    Stmt q(*this,
           "SELECT v.root, coalesce(k.path, v.key_fold), v.name, v.type, length(v.data) FROM reg_values v"
           " LEFT JOIN reg_keys k ON k.root=v.root AND k.fold=v.key_fold ORDER BY v.root, v.key_fold, v.name_fold;",
           {}, {});
    while (q.step("cannot list values")) {
        RegistryValueInfo i;
        i.root = static_cast<RegistryRoot>(sqlite3_column_int64(q.s, 0));
        i.key = reinterpret_cast<const char*>(sqlite3_column_text(q.s, 1));
        i.name = reinterpret_cast<const char*>(sqlite3_column_text(q.s, 2));
        i.type = static_cast<RegistryType>(sqlite3_column_int(q.s, 3));
        i.size = static_cast<std::size_t>(sqlite3_column_int64(q.s, 4));
        out.push_back(std::move(i));
    }
    return out;
}

void RegistryStore::limitPagesForTesting(unsigned pages) {
    // max_page_count caps the database's size, so later writes fail as if the disk were full.
    const std::string sql = "PRAGMA max_page_count=" + std::to_string(pages) + ";";
    exec(sql.c_str());
}

}  // namespace orn
