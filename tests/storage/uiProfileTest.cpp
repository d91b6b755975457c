/*
 * Tests TuiProfile, a byte stream held in memory that is saved to and loaded from a value in a
 * RegistryStore or a file, along with the atomic-file helpers it writes through. The fixture gives
 * each test its own TempHome, a store on that home's database and a profile bound to that store.
 * SetUp points the profile at a current-user key and a value name before every test. Tests fill
 * the stream with Write, run a save or load, and compare MemoryStream with what the store or the
 * file holds. Before-handlers can cancel an operation, and after-handlers are counted to show
 * whether it ran.
 */
#include "common/storage/uiProfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <set>
#include <string>

#include "common/storage/AtomicFile.h"
#include "common/storage/StorageError.h"
#include "tests/storage/TempHome.h"

namespace orn {
namespace {

using test::TempHome;

// Members are initialised in declaration order, so home exists before store opens home.db(), and
// store exists before p is given it; reordering them would hand the store a path from an
// unconstructed home.
class TuiProfileTest : public ::testing::Test {
protected:
    TempHome home;
    std::shared_ptr<RegistryStore> store = std::make_shared<RegistryStore>(home.db());
    TuiProfile p{store};

    void SetUp() override {
        p.SetRootKey(RegistryRoot::CurrentUser);
        p.SetKeyPath("software\\OrnTZ740gmmouse");
        p.SetFileName("Profile1.gpf");
    }
    // Each Write in these tests lands at the start of the stream: in WriteNeverShortensTheStream
    // the 896 bytes written after a fill occupy positions 0 to 895.
    void fill(std::size_t n, std::uint8_t v) {
        const std::vector<std::uint8_t> b(n, v);
        p.Write(b.data(), static_cast<int>(n));
    }
};

// The value was never stored, so the load fails and keeps all 120928 bytes, yet the key is left in
// the store.
TEST_F(TuiProfileTest, MissingValueLeavesStreamUnchanged) {
    fill(120928, 0xAB);
    EXPECT_FALSE(p.LoadStreamFromRegistry());
    ASSERT_EQ(p.MemoryStream().size(), 120928u);
    EXPECT_EQ(p.MemoryStream()[5000], 0xAB);
    EXPECT_TRUE(store->keyExists("software\\OrnTZ740gmmouse"));  // the key is created on load
}

// The stream shrinks from 120928 to the stored 100 bytes, so Read asked for 120928 returns only
// 100 and leaves buf[100] onward as they were.
TEST_F(TuiProfileTest, StreamTakesTheSizeOfTheStoredValue) {
    store->writeBinary("software\\OrnTZ740gmmouse", "Profile1.gpf", std::vector<std::uint8_t>(100, 3));
    fill(120928, 0xAB);
    ASSERT_TRUE(p.LoadStreamFromRegistry());
    EXPECT_EQ(p.MemoryStream().size(), 100u);
    std::vector<std::uint8_t> buf(120928, 0xEE);
    EXPECT_EQ(p.Read(buf.data(), 120928), 100);
    EXPECT_EQ(buf[99], 3);
    EXPECT_EQ(buf[100], 0xEE);  // the rest of the buffer keeps its content
}

// 896 bytes written over 120928 replace positions 0 to 895 only; Size stays 120928 and position
// 896 still holds 0xAB.
TEST_F(TuiProfileTest, WriteNeverShortensTheStream) {
    fill(120928, 0xAB);
    const std::vector<std::uint8_t> macro(896, 1);
    EXPECT_EQ(p.Write(macro.data(), 896), 896);
    EXPECT_EQ(p.MemoryStream().size(), 120928u);
    EXPECT_EQ(p.Size(), 120928);
    EXPECT_EQ(p.MemoryStream()[895], 1);
    EXPECT_EQ(p.MemoryStream()[896], 0xAB);
}

// Cutting to 4 drops the tail, and growing to 8 pads with zeros instead of restoring the old
// fives.
TEST_F(TuiProfileTest, SizeSetterGrowsAndCuts) {
    fill(10, 5);
    p.SetSize(4);
    EXPECT_EQ(p.MemoryStream().size(), 4u);
    p.SetSize(8);
    EXPECT_EQ(p.MemoryStream(), (std::vector<std::uint8_t>{5, 5, 5, 5, 0, 0, 0, 0}));
}

TEST_F(TuiProfileTest, RegistryRoundTripIsByteForByte) {
    std::vector<std::uint8_t> b(120928);
    // The pattern wraps at 256 so neighbouring bytes differ: i=0 gives 7, i=1 gives 38, and i=9
    // gives 286, stored as 30.
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(i * 31 + 7);
    p.Write(b.data(), static_cast<int>(b.size()));
    ASSERT_TRUE(p.SaveStreamToRegistry());
    TuiProfile q(store);
    q.SetRootKey(RegistryRoot::CurrentUser);
    // The key path and value name are spelled in other cases than at save time, yet the load finds
    // the value.
    q.SetKeyPath("SOFTWARE\\orntz740gmmouse");
    q.SetFileName("profile1.GPF");
    ASSERT_TRUE(q.LoadStreamFromRegistry());
    EXPECT_EQ(q.MemoryStream(), b);
}

// Every case must be refused for both save and load: no root, a root value the store does not
// take, an empty key and an empty value name.
TEST_F(TuiProfileTest, RegistryRefusals) {
    fill(4, 1);
    struct Case {
        RegistryRoot root;
        const char* key;
        const char* name;
    } cases[] = {
        {RegistryRoot::None, "software\\Orn", "v"},  // design-time root
        {static_cast<RegistryRoot>(0x80000003u), "software\\Orn", "v"},
        {RegistryRoot::CurrentUser, "", "v"},
        {RegistryRoot::CurrentUser, "software\\Orn", ""},
    };
    for (const Case& c : cases) {
        TuiProfile q(store);
        q.SetRootKey(c.root);
        q.SetKeyPath(c.key);
        q.SetFileName(c.name);
        q.Write("abcd", 4);
        EXPECT_FALSE(q.SaveStreamToRegistry()) << c.key << "|" << c.name;
        EXPECT_FALSE(q.LoadStreamFromRegistry()) << c.key << "|" << c.name;
    }
    // The store started empty and p never saved, so an empty list proves that no refused case
    // wrote anything.
    EXPECT_TRUE(store->listValues().empty());
}

TEST_F(TuiProfileTest, CancellingBeforeHandlerSkipsOperationAndAfterHandler) {
    int after = 0;
    bool seenTrue = false;
    // Records the flag it was handed, which the test expects to be true, then clears it to cancel.
    auto cancel = [&](TuiProfile::Stream&, bool& bContinue) {
        seenTrue = bContinue;
        bContinue = false;
    };
    auto count = [&](const TuiProfile::Stream&) { ++after; };
    p.OnBeforeSaveToRegistry = cancel;
    p.OnAfterSaveToRegistry = count;
    p.OnBeforeSaveToFile = cancel;
    p.OnAfterSaveToFile = count;
    p.OnBeforeLoadFromFile = cancel;
    p.OnAfterLoadFromFile = count;
    p.OnBeforeLoadFromRegistry = cancel;
    p.OnAfterLoadFromRegistry = count;
    fill(8, 1);
    p.SetFilePath(home.docs().string());
    // The file exists so that the refused loads below come from the handler and not from a missing
    // file.
    TempHome::writeBytes(home.docs() / "Profile1.gpf", {9});
    EXPECT_FALSE(p.SaveStreamToRegistry());
    EXPECT_TRUE(seenTrue);
    EXPECT_FALSE(p.SaveStreamToFile());
    EXPECT_FALSE(p.SaveStreamToFile(home.docs() / "x.gpf"));
    EXPECT_FALSE(p.LoadStreamFromFile());
    EXPECT_FALSE(p.LoadStreamFromFile(home.docs() / "Profile1.gpf"));
    EXPECT_FALSE(p.LoadStreamFromRegistry());
    // No after-handler ran for any of the six cancelled operations, and neither the store nor the
    // docs folder changed.
    EXPECT_EQ(after, 0);
    EXPECT_FALSE(store->valueExists("software\\OrnTZ740gmmouse", "Profile1.gpf"));
    EXPECT_FALSE(std::filesystem::exists(home.docs() / "x.gpf"));
    EXPECT_EQ(p.MemoryStream(), std::vector<std::uint8_t>(8, 1));

    // Handlers that let the operation run see it happen once each.
    p.OnBeforeSaveToRegistry = nullptr;
    // With the registry before-handler removed, the save runs and its after-handler is counted
    // once.
    EXPECT_TRUE(p.SaveStreamToRegistry());
    EXPECT_EQ(after, 1);
}

// An existing folder is stored with a trailing '/'; a folder that does not exist leaves the
// previous value in place.
TEST_F(TuiProfileTest, FilePathSetterKeepsOldValueForMissingFolderAndAddsSeparator) {
    p.SetFilePath(home.docs().string());
    EXPECT_EQ(p.FilePath(), home.docs().string() + "/");
    p.SetFilePath((home.docs() / "does-not-exist").string());
    EXPECT_EQ(p.FilePath(), home.docs().string() + "/");
}

// FilePath was never set, so neither the parameterless save nor the load has a file to use, and
// both return false.
TEST_F(TuiProfileTest, SaveToFileWithoutFolderTouchesNothing) {
    fill(4, 1);
    EXPECT_FALSE(p.SaveStreamToFile());
    EXPECT_FALSE(p.LoadStreamFromFile());
}

TEST_F(TuiProfileTest, FileRoundTripsAndExplicitPathCreatesOneFolderLevel) {
    std::vector<std::uint8_t> b(1000);
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(i);
    p.Write(b.data(), 1000);
    const auto target = home.docs() / "new" / "p.gpf";
    // The folder "new" does not exist yet; the save creates this single missing level, while two
    // missing levels are refused below.
    ASSERT_TRUE(p.SaveStreamToFile(target));
    EXPECT_EQ(readWholeFile(target), b);
    EXPECT_TRUE(p.FilePath().empty());  // explicit paths leave FilePath and FileName alone
    EXPECT_EQ(p.FileName(), "Profile1.gpf");
    // Two missing levels: refused.
    EXPECT_FALSE(p.SaveStreamToFile(home.docs() / "a" / "b" / "p.gpf"));
    EXPECT_FALSE(p.LoadStreamFromFile(home.docs() / "missing.gpf"));

    // Built without a store; the file operations here do not need one.
    TuiProfile q;
    ASSERT_TRUE(q.LoadStreamFromFile(target));
    EXPECT_EQ(q.MemoryStream(), b);
    // PreSaveStreamToFile splits the path into FilePath (with a trailing '/') and FileName and
    // creates the folder, so the parameterless save and load after it use that file.
    ASSERT_TRUE(q.PreSaveStreamToFile(home.docs() / "other" / "q.gpf"));
    EXPECT_EQ(q.FilePath(), (home.docs() / "other").string() + "/");
    EXPECT_EQ(q.FileName(), "q.gpf");
    ASSERT_TRUE(q.SaveStreamToFile());
    ASSERT_TRUE(q.LoadStreamFromFile());
    EXPECT_EQ(readWholeFile(home.docs() / "other" / "q.gpf"), b);
}

TEST_F(TuiProfileTest, FileSaveReplacesAtomicallyLeavingNoTemporaries) {
    p.SetFilePath(home.docs().string());
    fill(50, 1);
    ASSERT_TRUE(p.SaveStreamToFile());
    fill(50, 2);
    ASSERT_TRUE(p.SaveStreamToFile());
    EXPECT_EQ(readWholeFile(home.docs() / "Profile1.gpf"), std::vector<std::uint8_t>(50, 2));
    // Exactly one entry after two saves means each save's temporary was renamed over the target,
    // not left beside it.
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(home.docs())) ++entries;
    EXPECT_EQ(entries, 1);
}

// A writer killed between creating its temporary and renaming it leaves the temporary behind;
// the next write of the same file clears those that are old, and only those.
TEST(AtomicFile, NextWriteRemovesStaleTemporariesOfTheSameFile) {
    TempHome home;
    const auto dir = home.docs();
    // Creates the file through writeFileAtomically, then sets its modification time back by age so
    // it looks old.
    const auto touch = [&](const std::string& name, std::chrono::minutes age) {
        writeFileAtomically(dir / name, std::vector<std::uint8_t>{1});
        std::filesystem::last_write_time(dir / name, std::filesystem::file_time_type::clock::now() - age);
    };
    // A dot, the target's name, a dot and a six-character suffix mark a temporary of that target;
    // one 11 minutes old is removed, but one 1 minute old is kept.
    touch(".Profile1.gpf.a1B2c3", std::chrono::minutes(11));  // stale: removed
    touch(".Profile1.gpf.Zz9yX8", std::chrono::minutes(1));   // a running writer's: kept
    touch(".Profile2.gpf.a1B2c3", std::chrono::minutes(60));  // another file's: kept
    touch(".Profile1.gpf.bak", std::chrono::minutes(60));     // not a temporary: kept
    // A seven-character suffix does not match the temporary pattern, so even at 60 minutes old
    // this file is kept.
    touch(".Profile1.gpf.a1B2c3d", std::chrono::minutes(60)); // not a temporary: kept
    writeFileAtomically(dir / "Profile1.gpf", std::vector<std::uint8_t>{2});
    std::set<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(dir)) left.insert(e.path().filename().string());
    EXPECT_EQ(left, (std::set<std::string>{"Profile1.gpf", ".Profile1.gpf.Zz9yX8", ".Profile2.gpf.a1B2c3",
                                           ".Profile1.gpf.bak", ".Profile1.gpf.a1B2c3d"}));
}

TEST(AtomicFile, PrefixReadsStopAtTheLimitOrTheEnd) {
    TempHome home;
    const auto file = home.docs() / "f";
    const std::size_t unlimited = std::numeric_limits<std::size_t>::max();
    // The sizes include an empty file and sizes on both sides of 65536, to check reads that end
    // exactly at, just past and far past that size.
    for (const std::size_t size : {0u, 1u, 65536u, 65537u, 200000u}) {
        std::vector<std::uint8_t> bytes(size);
        for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
        writeFileAtomically(file, bytes);
        // The expected bytes are min(size, limit): size 1 with limit 10 gives 1 byte, and size
        // 200000 with limit 10 gives 10.
        for (const std::size_t limit : {std::size_t{0}, std::size_t{10}, size, size + 1, unlimited}) {
            const std::size_t want = std::min(size, limit);
            EXPECT_EQ(readFilePrefix(file, limit), std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + want))
                << size << " bytes, limit " << limit;
        }
        std::vector<std::uint8_t> into(70000, 0xEE);
        // At most into.size() bytes are read: the 200000-byte file gives 70000, the 65537-byte
        // file gives 65537, and bytes past that keep 0xEE.
        EXPECT_EQ(readFileInto(file, into), std::min<std::size_t>(size, into.size()));
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + std::min<std::size_t>(size, into.size()), into.begin()));
    }
    // A file whose size the kernel does not tell is read to its end all the same.
    const auto status = readWholeFile("/proc/self/status");
    // VmRSS is a line of that file, so finding it shows that content was read despite the size the
    // file reports.
    EXPECT_NE(std::string(status.begin(), status.end()).find("VmRSS"), std::string::npos);
    // A missing file throws StorageError rather than returning an empty result.
    EXPECT_THROW(readFilePrefix(home.docs() / "missing", 10), StorageError);
}

// Without OnRestoreToDefault the stream is untouched; the handler then edits the stream in place,
// changing only index 1.
TEST_F(TuiProfileTest, RestoreWithoutHandlerDoesNothing) {
    fill(3, 4);
    p.RestoreToDefault();
    EXPECT_EQ(p.MemoryStream(), std::vector<std::uint8_t>(3, 4));
    p.OnRestoreToDefault = [](TuiProfile::Stream& s) { s[1] = 9; };
    p.RestoreToDefault();
    EXPECT_EQ(p.MemoryStream(), (std::vector<std::uint8_t>{4, 9, 4}));
}

}  // namespace
}  // namespace orn
