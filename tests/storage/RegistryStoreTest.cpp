/*
 * Checks `RegistryStore`, a tree of keys holding binary and DWORD values, kept in an SQLite
 * database file. The tests cover: key and value names that ignore case; round trips, including
 * empty values; kept statements that still see other connections' writes; unchanged writes that
 * skip the write lock; errors that name the database path and the value; the old value surviving
 * any failed write; and two processes sharing one file. `errorOf` turns a thrown `StorageError`
 * into its message, so the checks can search it for names. Each test builds its own temporary
 * home.
 */
#include "common/storage/RegistryStore.h"
#include "common/storage/uiProfile.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <string>
#include <vector>

#include "common/storage/AtomicFile.h"
#include "common/storage/StorageError.h"
#include "tests/storage/TempHome.h"

namespace orn {
namespace {

using test::TempHome;

// Runs `body` and returns the StorageError message it throws ("" when nothing is thrown).
template <class F>
std::string errorOf(F&& body) {
    // Only `StorageError` is caught; any other exception escapes and fails the test.
    try {
        body();
    } catch (const StorageError& e) {
        return e.what();
    }
    return {};
}

TEST(RegistryStore, KeysExistOnTheirOwnAndOpenWithoutCreating) {
    TempHome home;
    RegistryStore s(home.db());
    // Opening without the create flag reports false and creates nothing, as the next line shows.
    EXPECT_FALSE(s.openKey("software\\OrnTZ740gmmouse", false));
    EXPECT_FALSE(s.keyExists("software\\OrnTZ740gmmouse"));
    EXPECT_TRUE(s.openKey("software\\OrnTZ740gmmouse", true));
    EXPECT_TRUE(s.keyExists("SOFTWARE\\orntz740GMMOUSE"));
    EXPECT_TRUE(s.keyExists("software"));  // parents are created with the key
    // Leading, trailing and doubled backslashes are ignored, so this path names the same key.
    EXPECT_TRUE(s.keyExists("\\software\\\\OrnTZ740gmmouse\\"));
    // The same path under `LocalMachine` is a separate tree and stays empty.
    EXPECT_FALSE(s.keyExists("software\\OrnTZ740gmmouse", RegistryRoot::LocalMachine));
    // The key exists but holds no values yet.
    EXPECT_FALSE(s.valueExists("software\\OrnTZ740gmmouse", "ProfileID"));
}

TEST(RegistryStore, ValuesAndNamesCompareCaseInsensitively) {
    TempHome home;
    RegistryStore s(home.db());
    const std::vector<std::uint8_t> a{1, 2, 3};
    s.writeBinary("Software\\Orn", "Profile1.GPF", a);
    EXPECT_EQ(s.readBinary("SOFTWARE\\orn", "profile1.gpf"), a);
    // A second spelling of the same key and name replaces the value instead of adding another.
    s.writeBinary("software\\ORN", "PROFILE1.gpf", std::vector<std::uint8_t>{9});
    EXPECT_EQ(s.readBinary("Software\\Orn", "Profile1.gpf"), (std::vector<std::uint8_t>{9}));
    // Beyond ASCII too: Ä and ä are one name.
    s.writeDword("software\\Ärger", "Größe", 7);
    EXPECT_EQ(s.readDword("SOFTWARE\\ärger", "GRÖSSE").value_or(0), 7u);
    // Listing shows the first writer's spelling, one row per value.
    const auto values = s.listValues();
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0].name, "Profile1.GPF");
    EXPECT_EQ(values[0].size, 1u);
}

TEST(RegistryStore, BinaryAndDwordRoundTripIncludingEmptyValues) {
    TempHome home;
    {
        RegistryStore s(home.db());
        s.writeBinary("k", "empty", std::span<const std::uint8_t>{});
        s.writeDword("k", "d", 0xA1B2C3D4u);
    }
    RegistryStore s(home.db());
    auto empty = s.readBinary("k", "empty");
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->empty());
    EXPECT_EQ(s.readDword("k", "d").value_or(0), 0xA1B2C3D4u);
    // The DWORD is stored little-endian: 0xA1B2C3D4 becomes the bytes D4 C3 B2 A1.
    EXPECT_EQ(s.readRaw("k", "d"), (std::vector<std::uint8_t>{0xD4, 0xC3, 0xB2, 0xA1}));
    EXPECT_FALSE(s.readBinary("k", "missing").has_value());
    // A missing key gives no value rather than an error.
    EXPECT_FALSE(s.readDword("nokey", "d").has_value());
}

// Statements are kept between calls: a kept read must not pin an old view of the database.
TEST(RegistryStore, EveryReadSeesTheNewestWriteOfAnotherConnection) {
    TempHome home;
    RegistryStore a(home.db()), b(home.db());
    // The values alternate one, two, one, so each read in the loop must see a change from the
    // previous read.
    const std::vector<std::uint8_t> one(5000, 1), two(5000, 2);
    b.writeBinary("k", "v", one);
    std::vector<std::uint8_t> into;
    for (const auto& want : {one, two, one}) {
        b.writeBinary("k", "v", want);
        EXPECT_EQ(a.readBinary("k", "v"), want);
        ASSERT_TRUE(a.readBinaryInto("k", "v", into));
        EXPECT_EQ(into, want);
        // `holdsBytes` is true for the stored bytes and false for the other pattern of the same
        // length.
        EXPECT_TRUE(a.holdsBytes("k", "v", want));
        EXPECT_FALSE(a.holdsBytes("k", "v", want == one ? two : one));
    }
    EXPECT_FALSE(a.holdsBytes("k", "missing", one));
    EXPECT_FALSE(a.readBinaryInto("k", "missing", into));
    EXPECT_EQ(into, one);  // untouched
}

// Saving a record that did not change needs no write lock: while the other program holds one,
// such a save returns at once, and a real change still waits for the lock.
TEST(RegistryStore, RewritingTheStoredBytesNeedsNoWriteLock) {
    TempHome home;
    RegistryStore s(home.db());
    const std::vector<std::uint8_t> bytes(20000, 7);
    s.writeBinary("k", "v", bytes);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(home.db().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr), SQLITE_OK);
    const auto start = std::chrono::steady_clock::now();
    // Same bytes under another spelling of key and name, so the write must return without waiting.
    // The 5-second bound catches a wait.
    EXPECT_NO_THROW(s.writeBinary("K", "V", bytes));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    // The lock is released after 300 ms. The changed write below can only land if the store waits
    // at least that long instead of failing at once.
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        sqlite3_exec(other, "COMMIT;", nullptr, nullptr, nullptr);
    });
    s.writeBinary("k", "v", std::vector<std::uint8_t>(20000, 8));  // waits for the lock, then lands
    release.join();
    sqlite3_close(other);
    EXPECT_EQ(s.readBinary("k", "v"), std::vector<std::uint8_t>(20000, 8));
    s.writeDword("k", "d", 1);
    // The bytes are equal to the DWORD's, but the type differs, so this counts as a change and the
    // value becomes binary.
    s.writeBinary("k", "d", std::vector<std::uint8_t>{1, 0, 0, 0});  // same bytes, other type
    EXPECT_EQ(s.valueInfo("k", "d")->type, RegistryType::Binary);
}

TEST(RegistryStore, WrongTypeIsAnErrorNamingFileAndValue) {
    TempHome home;
    RegistryStore s(home.db());
    s.writeDword("software\\Orn", "ProfileID", 2);
    s.writeBinary("software\\Orn", "allsettings.pfd", std::vector<std::uint8_t>{1, 2, 3});
    const std::string e1 = errorOf([&] { s.readBinary("software\\Orn", "ProfileID"); });
    // The message carries both the database path and the full "key\\value" name.
    EXPECT_NE(e1.find(home.db().string()), std::string::npos) << e1;
    EXPECT_NE(e1.find("software\\Orn\\ProfileID"), std::string::npos) << e1;
    const std::string e2 = errorOf([&] { s.readDword("software\\Orn", "allsettings.pfd"); });
    EXPECT_NE(e2.find("allsettings.pfd"), std::string::npos) << e2;
    EXPECT_NE(e2.find(home.db().string()), std::string::npos) << e2;
}

TEST(RegistryStore, CorruptDatabaseIsReportedWithItsPathAndLeftUntouched) {
    TempHome home;
    std::filesystem::create_directories(home.db().parent_path());
    const std::vector<std::uint8_t> garbage(8192, 0x5A);
    // 8192 copies of one byte, not a database.
    TempHome::writeBytes(home.db(), garbage);
    const std::string e = errorOf([&] { RegistryStore s(home.db()); });
    EXPECT_NE(e.find(home.db().string()), std::string::npos) << e;
    // Opening fails without rewriting or repairing the file; it stays byte-for-byte what was
    // written.
    EXPECT_EQ(readWholeFile(home.db()), garbage);
}

TEST(RegistryStore, DamagedPagesSurfaceOnReadNotAsMissingValues) {
    TempHome home;
    {
        RegistryStore s(home.db());
        // 40 values of 3000 bytes spread the data over enough pages to pass 16384 bytes.
        for (int i = 0; i < 40; ++i)
            s.writeBinary("software\\Orn", "v" + std::to_string(i), std::vector<std::uint8_t>(3000, 1));
    }
    // Keep the 100-byte header and the first page, wreck the rest.
    auto bytes = readWholeFile(home.db());
    ASSERT_GT(bytes.size(), 16384u);
    // Every byte from offset 4096 on is overwritten with the low byte of `i * 7`. Reading v5 must
    // then throw, not report the value as missing.
    for (std::size_t i = 4096; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
    TempHome::writeBytes(home.db(), bytes);
    const std::string e = errorOf([&] {
        RegistryStore s(home.db());
        s.readBinary("software\\Orn", "v5");
    });
    EXPECT_NE(e.find(home.db().string()), std::string::npos) << e;
    EXPECT_EQ(readWholeFile(home.db()), bytes);
}

TEST(RegistryStore, FullDiskIsAnErrorAndKeepsTheOldValue) {
    TempHome home;
    RegistryStore s(home.db());
    const std::vector<std::uint8_t> old(100, 7);
    s.writeBinary("software\\Orn", "Profile1.gpf", old);
    // With the database held to 8 pages, a 120928-byte value cannot fit. The write throws, and the
    // old 100-byte value survives it.
    s.limitPagesForTesting(8);
    const std::string e =
        errorOf([&] { s.writeBinary("software\\Orn", "Profile1.gpf", std::vector<std::uint8_t>(120928, 1)); });
    EXPECT_NE(e.find("Profile1.gpf"), std::string::npos) << e;
    EXPECT_NE(e.find(home.db().string()), std::string::npos) << e;
    EXPECT_EQ(s.readBinary("software\\Orn", "Profile1.gpf"), old);
}

// A value above the limit is refused before it reaches SQLite, whose lengths are int.
TEST(RegistryStore, ValueAboveTheLimitIsAnErrorAndKeepsTheOldValue) {
    TempHome home;
    RegistryStore s(home.db());
    const std::vector<std::uint8_t> old(100, 7);
    s.writeBinary("software\\Orn", "Profile1.gpf", old);
    // One byte over the limit.
    const std::vector<std::uint8_t> big(RegistryStore::kMaxValueBytes + 1, 1);
    const std::string e = errorOf([&] { s.writeBinary("software\\Orn", "Profile1.gpf", big); });
    EXPECT_NE(e.find("larger than"), std::string::npos) << e;
    EXPECT_NE(e.find("Profile1.gpf"), std::string::npos) << e;
    EXPECT_EQ(s.readBinary("software\\Orn", "Profile1.gpf"), old);
    // `TuiProfile::SetSize` applies the same limit and throws the same error type.
    EXPECT_THROW(TuiProfile().SetSize(static_cast<std::int64_t>(big.size())), StorageError);
}

// The database file is read-only for the writer (a user without write permission). Root ignores
// file modes, so the check runs in a child that drops to an unprivileged user when needed.
TEST(RegistryStore, ReadOnlyDatabaseRefusesWritesWithAnError) {
    TempHome home;
    {
        RegistryStore s(home.db());
        s.writeBinary("software\\Orn", "Profile1.gpf", std::vector<std::uint8_t>{1, 2});
    }
    ::chmod(home.db().c_str(), 0444);
    // The folder stays writable (as the user's own config folder is); only the file is read-only.
    for (auto p : {home.root(), home.root() / "config"}) ::chmod(p.c_str(), 0755);
    ::chmod(home.db().parent_path().c_str(), 0777);
    // Test results from the forked child do not reach the parent, so the child sends its error
    // message back through this pipe.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        // Exit codes: 3 if dropping privileges failed, 1 for a write that succeeded, 2 for an
        // exception other than `StorageError`.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
        std::string msg;
        int code = 0;
        try {
            RegistryStore s(home.db());
            s.writeBinary("software\\Orn", "Profile1.gpf", std::vector<std::uint8_t>{9});
            code = 1;  // a write that claims success
        } catch (const StorageError& e) {
            msg = e.what();
        } catch (...) {
            code = 2;
        }
        // Exit code 4 if the message could not be sent.
        if (::write(fds[1], msg.data(), msg.size()) < 0) code = 4;
        ::_exit(code);
    }
    ::close(fds[1]);
    std::string msg;
    char buf[512];
    // Reads until end of file, which comes when the child exits. The parent closed its own copy of
    // the write end first, so the read cannot wait for ever on itself.
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) msg.append(buf, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << msg;
    EXPECT_NE(msg.find(home.db().string()), std::string::npos) << msg;
    EXPECT_NE(msg.find("Profile1.gpf"), std::string::npos) << msg;
    ::chmod(home.db().c_str(), 0644);
    // With the mode restored, the value from before, {1, 2}, is still there.
    RegistryStore s(home.db());
    EXPECT_EQ(s.readBinary("software\\Orn", "Profile1.gpf"), (std::vector<std::uint8_t>{1, 2}));
}

// Two processes take turns: each waits for the other's last write, checks that it sees it, then
// writes its own. Afterwards every one of the 2 x 1000 writes is there.
TEST(RegistryStore, TwoProcessesWritingAlternatelyLoseNoWrite) {
    TempHome home;
    { RegistryStore s(home.db()); }
    constexpr int kRounds = 1000;
    int aToB[2], bToA[2];
    ASSERT_EQ(::pipe(aToB), 0);
    ASSERT_EQ(::pipe(bToA), 0);
    // Turn = 2i + first: process a writes the even turns 0..1998 and b the odd turns 1..1999.
    // Before every turn but 0, a process waits for the other's token, then checks that "turn"
    // holds turn − 1.
    auto run = [&](int first, int readFd, int writeFd) {
        int failures = 0;
        try {
            RegistryStore s(home.db());
            char token = 0;
            for (int i = 0; i < kRounds; ++i) {
                const std::uint32_t turn = static_cast<std::uint32_t>(2 * i + first);
                if (turn > 0) {
                    // The one-byte read blocks until the other process has written and passed the
                    // token. A failed read returns 10.
                    if (::read(readFd, &token, 1) != 1) return 10;
                    if (s.readDword("software\\Orn", "turn").value_or(~0u) != turn - 1) ++failures;
                }
                s.writeDword("software\\Orn", "turn", turn);
                // Each turn also leaves its own w<turn> value, which no later write overwrites.
                s.writeDword("software\\Orn", "w" + std::to_string(turn), turn);
                if (::write(writeFd, &token, 1) != 1) return 11;
            }
        } catch (...) {
            return 12;
        }
        return failures == 0 ? 0 : 13;
    };
    const pid_t a = ::fork();
    if (a == 0) ::_exit(run(0, bToA[0], aToB[1]));
    const pid_t b = ::fork();
    if (b == 0) ::_exit(run(1, aToB[0], bToA[1]));
    // The parent closes its copies of all four pipe ends; only the children use them.
    for (int fd : {aToB[0], aToB[1], bToA[0], bToA[1]}) ::close(fd);
    int sa = 0, sb = 0;
    ::waitpid(a, &sa, 0);
    ::waitpid(b, &sb, 0);
    ASSERT_TRUE(WIFEXITED(sa) && WIFEXITED(sb));
    EXPECT_EQ(WEXITSTATUS(sa), 0);
    EXPECT_EQ(WEXITSTATUS(sb), 0);
    RegistryStore s(home.db());
    // The last turn, 2 × 1000 − 1 = 1999, was written by b.
    EXPECT_EQ(s.readDword("software\\Orn", "turn").value_or(0), 2u * kRounds - 1);
    int missing = 0;
    // All 2000 w values must hold their own turn number; `~0u` marks a missing one.
    for (std::uint32_t t = 0; t < 2 * kRounds; ++t)
        if (s.readDword("software\\Orn", "w" + std::to_string(t)).value_or(~0u) != t) ++missing;
    EXPECT_EQ(missing, 0);
}

// Without turns: both write as fast as they can into the same key; the busy timeout serialises them.
TEST(RegistryStore, ConcurrentWritersFromTwoProcessesAllLand) {
    TempHome home;
    { RegistryStore s(home.db()); }
    constexpr int kWrites = 500;
    // The prefixes "a" and "b" give 500 distinct names each, so no write overwrites another.
    auto run = [&](const char* prefix) {
        try {
            RegistryStore s(home.db());
            for (int i = 0; i < kWrites; ++i)
                s.writeBinary("software\\Orn", prefix + std::to_string(i), std::vector<std::uint8_t>(64, 1));
        } catch (...) {
            // Any exception, including a failure to get the lock in time, makes the child exit
            // with 1.
            return 1;
        }
        return 0;
    };
    const pid_t a = ::fork();
    if (a == 0) ::_exit(run("a"));
    const pid_t b = ::fork();
    if (b == 0) ::_exit(run("b"));
    int sa = 0, sb = 0;
    ::waitpid(a, &sa, 0);
    ::waitpid(b, &sb, 0);
    EXPECT_TRUE(WIFEXITED(sa) && WEXITSTATUS(sa) == 0);
    EXPECT_TRUE(WIFEXITED(sb) && WEXITSTATUS(sb) == 0);
    RegistryStore s(home.db());
    // Exactly 1000 rows means every write from both processes landed.
    EXPECT_EQ(s.listValues().size(), 2u * kWrites);
}

}  // namespace
}  // namespace orn
