#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <thread>

#include "common/storage/DMUnit.h"
#include "common/storage/StorageError.h"
#include "macros/MacroFirstStart.h"
#include "macros/uiMacroSetClass.h"
#include "tests/macros/MacroTestHelpers.h"

using namespace orn;
using namespace orn::test;

namespace {
// Offsets in the file, computed by hand: 4-byte header, sets of 27840 bytes, each with a 60-byte
// name, a count at 60 and macros of 896 bytes from 64.
constexpr std::size_t setAt(int s) { return 4 + 27840 * static_cast<std::size_t>(s); }
constexpr std::size_t macroAt(int s, int m) { return setAt(s) + 64 + 896 * static_cast<std::size_t>(m); }

constexpr char kIni[] =
    "[options]\nProfileRegFolder=OrnTZ740gmmouse\nprofileFolder=Profile\nprofilePrefix=Profile\n"
    "profileMacroFolder=Macros\n";

struct DbFixture : ::testing::Test {
    TempDir dir;
    std::filesystem::path file = dir.path() / "MacroSet.MSDB";
};
}  // namespace

TEST_F(DbFixture, FirstStartCreatesTheDefaultSetOnceOnly) {
    {
        TuiMacroSetClass db;
        db.LoadMacrosetDB(file);  // a missing file is written at once, all zeros
        const auto zeros = fileBytes(file);
        ASSERT_EQ(zeros.size(), kMacroSetDbSize);
        EXPECT_EQ(std::count(zeros.begin(), zeros.end(), 0), static_cast<long>(kMacroSetDbSize));
        EXPECT_EQ(db.GetMacroSetCount(), 0);
    }
    TuiMacroSetClass db;
    ASSERT_TRUE(OpenMacroDatabase(db, file));
    EXPECT_EQ(db.CurrentMacroSetName(), u"DefaultMacroSet");
    EXPECT_EQ(db.GetMacroListNamesByMacroSetName(u"DefaultMacroSet"),
              (std::vector<std::u16string>{u"Macro1", u"Macro2"}));
    ASSERT_EQ(db.CurrentMacroKeyInfoList().size(), 2u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(db.CurrentMacroKeyInfoList()[i].MacroListCount, 0);
        EXPECT_EQ(db.CurrentMacroKeyInfoList()[i].nMacroIndex, i);
    }
    EXPECT_EQ(db.CurrentMacroClass().MacroListIndex(), 0);
    ASSERT_NE(db.CurrentMacroClass().CurrentMacroAction(), nullptr);

    const auto first = fileBytes(file);
    TuiMacroSetClass again;
    ASSERT_TRUE(OpenMacroDatabase(again, file));
    EXPECT_EQ(fileBytes(file), first);
    EXPECT_EQ(again.GetMacroSetCount(), 1);
}

TEST_F(DbFixture, FileBytesAtHandComputedOffsets) {
    TuiMacroSetClass db;
    ASSERT_TRUE(OpenMacroDatabase(db, file));
    const std::u16string thirty = u"abcdefghijklmnopqrstuvwxyz0123";
    ASSERT_TRUE(db.CreateNewMacroSet(thirty));
    ASSERT_TRUE(db.CreateNewMacro(u"Zoom"));
    TuiMacroClass& macros = db.CurrentMacroClass();
    TuiActionsClass* e = macros.CurrentMacroAction();
    e->InsertActionAfter(key(0x2D, 1, 1), 0);  // Insert, an extended key
    e->InsertActionAfter(delay(300), 0);
    e->InsertActionAfter(key(0x2D, 0, 1), 1);
    macros.SetMacroLoopValue(0, 1, 0);
    macros.SetMacroAutoDelay(0, 1);
    db.SaveBackCurrentMacroClassDataToCurrentMacroList();
    db.SaveMacroSetDB();

    const auto b = fileBytes(file);
    ASSERT_EQ(b.size(), 584644u);
    EXPECT_EQ(le16(b, 0), 2);  // two sets
    EXPECT_EQ(utf16At(b, 4, 30), u"DefaultMacroSet");
    EXPECT_EQ(le16(b, 4 + 30), 0);  // terminator after 15 units
    EXPECT_EQ(le16(b, 64), 2);  // MacroArrayCount of set 0
    EXPECT_EQ(le32(b, 68 + 768), 0u);
    EXPECT_EQ(utf16At(b, 68 + 782, 51), u"Macro1");
    EXPECT_EQ(le16(b, 964 + 778), 1);  // nMacroIndex of Macro2
    EXPECT_EQ(utf16At(b, 964 + 782, 51), u"Macro2");

    // Set 1 at 27844: a name filling all 30 units, no terminator, then its count at 27904.
    EXPECT_EQ(setAt(1), 27844u);
    EXPECT_EQ(utf16At(b, 27844, 30), thirty);
    EXPECT_EQ(b[27844], 'a');
    EXPECT_EQ(b[27844 + 58], '3');
    EXPECT_EQ(le16(b, 27904), 1);
    const std::size_t m = 27908;
    EXPECT_EQ(macroAt(1, 0), m);
    const std::vector<std::uint8_t> actions = {
        0x04, 0x00, 0x01, 0x00, 0x2D, 0x01,  // key down, VK 0x2D, extended
        0x06, 0x00, 0x00, 0x00, 0x2C, 0x01,  // delay 300 ms
        0x04, 0x00, 0x00, 0x00, 0x2D, 0x01,  // key up
    };
    EXPECT_EQ(std::vector<std::uint8_t>(b.begin() + m, b.begin() + m + 18), actions);
    EXPECT_EQ(le32(b, m + 768), 3u);  // MacroListCount
    EXPECT_EQ(le16(b, m + 772), 1);   // nAutoAddDelay
    EXPECT_EQ(b[m + 774], 1);         // nLoopRunWhenPressed
    EXPECT_EQ(le16(b, m + 776), 0);   // nLoopCount
    EXPECT_EQ(le16(b, m + 778), 0);   // nMacroIndex
    EXPECT_EQ(utf16At(b, m + 782, 51), u"Zoom");
    EXPECT_EQ(le32(b, m + 884), 0u);  // Version of an editor-made macro
    EXPECT_EQ(setAt(2), 55684u);
    EXPECT_EQ(std::count(b.begin() + 55684, b.end(), 0), static_cast<long>(584644 - 55684));
}

TEST_F(DbFixture, SetNamesIgnoreTheCaseOfLatinLettersOnly) {
    TuiMacroSetClass db;
    ASSERT_TRUE(OpenMacroDatabase(db, file));
    ASSERT_TRUE(db.CreateNewMacroSet(u"Other"));
    EXPECT_FALSE(db.CreateNewMacroSet(u"defaultmacroset"));
    EXPECT_EQ(db.CurrentMacroSetName(), u"DefaultMacroSet");
    EXPECT_EQ(db.GetMacroSetCount(), 2);
    EXPECT_TRUE(db.CreateNewMacroSet(u"\u00c9t\u00e9"));
    EXPECT_TRUE(db.CreateNewMacroSet(u"\u00e9t\u00e9"));  // outside A-Z the case counts
    EXPECT_FALSE(db.ReNameMacroSet(u"other", u"DEFAULTMACROSET"));
    EXPECT_TRUE(db.ReNameMacroSet(u"other", u"Games"));
    EXPECT_EQ(db.GetMacroSetListNames()[1], u"Games");
}

TEST_F(DbFixture, LimitsOfSetsAndNamesAreRefused) {
    TuiMacroSetClass db;
    ASSERT_TRUE(OpenMacroDatabase(db, file));
    EXPECT_FALSE(db.CreateNewMacroSet(std::u16string(31, u's')));
    EXPECT_FALSE(db.ReNameMacroSet(u"DefaultMacroSet", std::u16string(31, u's')));
    for (int i = 1; i < kMacroSetsMax; ++i) ASSERT_TRUE(db.CreateNewMacroSet(u"Set" + std::u16string(1, u'A' + i)));
    EXPECT_EQ(db.CurrentMacroSetName(), u"SetU");
    EXPECT_FALSE(db.CreateNewMacroSet(u"TwentySecond"));
    EXPECT_EQ(db.GetMacroSetCount(), kMacroSetsMax);
    EXPECT_EQ(db.CurrentMacroSetName(), u"SetU");
    db.SaveMacroSetDB();
    EXPECT_EQ(le16(fileBytes(file), 0), kMacroSetsMax);
}

TEST_F(DbFixture, DeletingSetsMovesTheCurrentSet) {
    TuiMacroSetClass db;
    ASSERT_TRUE(OpenMacroDatabase(db, file));
    db.CreateNewMacroSet(u"Two");
    db.CreateNewMacroSet(u"Three");
    db.DeleteMacroSet(u"Three");
    EXPECT_EQ(db.CurrentMacroSetName(), u"Two");
    db.DeleteMacroSet(0);
    EXPECT_EQ(db.CurrentMacroSetName(), u"Two");
    EXPECT_EQ(db.CurrentMacroSetIndex(), 0);
    EXPECT_FALSE(db.GetMacroListNamesByMacroSetIndex(1).has_value());
    db.CreateNewMacro(u"InTwo");
    db.DeleteMacroSet(u"two");
    EXPECT_EQ(db.CurrentMacroSetIndex(), -1);
    EXPECT_EQ(db.CurrentMacroSetName(), u"");
    // The deleted set's macros are not left in the editor, where edits would go nowhere.
    EXPECT_EQ(db.CurrentMacroClass().MacroListCount(), 0);
    EXPECT_TRUE(db.CurrentMacroKeyInfoList().empty());
    // With no set current an edit is not folded into any set.
    db.CreateNewMacro(u"Stray");
    EXPECT_EQ(db.GetMacroSetCount(), 0);
}

TEST_F(DbFixture, DeletedMacroBytesStayPastTheCountAndLongNamesSurvive) {
    const std::u16string fifty = u"\u5b8f" + std::u16string(49, u'x');
    {
        TuiMacroSetClass db;
        ASSERT_TRUE(OpenMacroDatabase(db, file));
        ASSERT_TRUE(db.CreateNewMacro(fifty));
        db.SaveMacroSetDB();
        db.DeleteMacro(u"Macro1");
        db.SaveMacroSetDB();
    }
    const auto b = fileBytes(file);
    EXPECT_EQ(le16(b, 64), 2);
    EXPECT_EQ(utf16At(b, macroAt(0, 0) + 782, 51), u"Macro2");
    EXPECT_EQ(utf16At(b, macroAt(0, 1) + 782, 51), fifty);
    EXPECT_EQ(utf16At(b, macroAt(0, 2) + 782, 51), fifty);  // the old third slot, left behind
    EXPECT_EQ(le16(b, macroAt(0, 2) + 778), 2);

    TuiMacroSetClass db;
    ASSERT_TRUE(OpenMacroDatabase(db, file));
    EXPECT_EQ(db.GetMacroListNamesByMacroSetName(u"DefaultMacroSet"),
              (std::vector<std::u16string>{u"Macro2", fifty}));
    EXPECT_EQ(db.CurrentMacroKeyInfoList()[1].nMacroIndex, 1);
}

// A count past the records is treated as a short file: kept whole under a backup name, the
// reason told, and the default set started.
TEST_F(DbFixture, CountsPastTheRecordsSetTheFileAsideAndStartWithTheDefaultSet) {
    struct Corruption {
        const char* what;
        std::size_t offset;
        std::uint16_t value;
    };
    const std::vector<Corruption> cases = {
        {"22 sets", 0, 22},
        {"31 macros in a set", 64, 31},
        {"129 actions", macroAt(0, 1) + 768, 129},
        {"negative action count", macroAt(0, 0) + 770, 0xFFFF},
    };
    for (const Corruption& c : cases) {
        SCOPED_TRACE(c.what);
        {
            TuiMacroSetClass db;
            ASSERT_TRUE(OpenMacroDatabase(db, file));
            db.CreateNewMacro(u"Mine");
            db.SaveMacroSetDB();
        }
        auto bytes = fileBytes(file);
        bytes[c.offset] = static_cast<std::uint8_t>(c.value);
        bytes[c.offset + 1] = static_cast<std::uint8_t>(c.value >> 8);
        writeBytes(file, bytes);
        TuiMacroSetClass db;
        ASSERT_TRUE(OpenMacroDatabase(db, file));
        EXPECT_FALSE(db.IgnoredFileProblem().empty());
        EXPECT_EQ(db.KeptCopy(), dir.path() / "MacroSet.MSDB.bak");
        EXPECT_EQ(fileBytes(dir.path() / "MacroSet.MSDB.bak"), bytes);
        EXPECT_EQ(db.GetMacroSetCount(), 1);
        EXPECT_EQ(db.CurrentMacroKeyInfoList().size(), 2u);  // Macro1 and Macro2, not "Mine"
        std::filesystem::remove(file);
        std::filesystem::remove(dir.path() / "MacroSet.MSDB.bak");
    }
}

TEST_F(DbFixture, ShortFileIsKeptAsBackupBeforeTheDefaultSetReplacesIt) {
    const std::vector<std::uint8_t> shortFile(1000, 0x5A);
    writeBytes(file, shortFile);
    writeBytes(dir.path() / "MacroSet.MSDB.bak", {1, 2, 3});  // an older backup stays too
    TuiMacroSetClass db;
    ASSERT_TRUE(OpenMacroDatabase(db, file));
    EXPECT_EQ(fileBytes(file).size(), kMacroSetDbSize);
    EXPECT_EQ(fileBytes(dir.path() / "MacroSet.MSDB.1.bak"), shortFile);
    EXPECT_EQ(fileBytes(dir.path() / "MacroSet.MSDB.bak"), (std::vector<std::uint8_t>{1, 2, 3}));
    db.SaveMacroSetDB();  // only the short file is kept, once
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "MacroSet.MSDB.2.bak"));
}

TEST_F(DbFixture, LongerFileIsCutAndSaveLeavesNoTemporaryFiles) {
    {
        TuiMacroSetClass db;
        ASSERT_TRUE(OpenMacroDatabase(db, file));
    }
    auto bytes = fileBytes(file);
    bytes.resize(kMacroSetDbSize + 100, 0xEE);
    writeBytes(file, bytes);
    TuiMacroSetClass db;
    ASSERT_TRUE(OpenMacroDatabase(db, file));
    db.SaveMacroSetDB();
    EXPECT_EQ(fileBytes(file).size(), kMacroSetDbSize);
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) ++entries;
    EXPECT_EQ(entries, 1);
}

// Only the image is read, however long the file: fed through a pipe, the megabytes after it are
// never taken (the writer meets a closed pipe).
// Only the image is used: a longer file loads as its image. A FIFO in its place would hold the
// read for ever, so it is refused at once, without waiting for a writer.
TEST_F(DbFixture, OnlyTheImageIsUsedAndAFifoIsRefusedAtOnce) {
    {
        TuiMacroSetClass db;
        ASSERT_TRUE(OpenMacroDatabase(db, file));
    }
    std::vector<std::uint8_t> longer = fileBytes(file);
    longer.resize(longer.size() + (1u << 20), 0xEE);
    {
        std::ofstream(file, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(longer.data()), static_cast<std::streamsize>(longer.size()));
    }
    TuiMacroSetClass db;
    db.LoadMacrosetDB(file);
    EXPECT_EQ(db.GetMacroSetCount(), 1);

    std::filesystem::remove(file);
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    const auto start = std::chrono::steady_clock::now();
    TuiMacroSetClass fromFifo;
    EXPECT_THROW(fromFifo.LoadMacrosetDB(file), StorageError);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

TEST_F(DbFixture, FullDatabaseWithoutTheDefaultSetIsNotTouched) {
    {
        TuiMacroSetClass db;
        db.LoadMacrosetDB(file);
        for (int i = 0; i < kMacroSetsMax; ++i) {
            ASSERT_TRUE(db.CreateNewMacroSet(u"S" + std::u16string(1, u'A' + i)));
            ASSERT_TRUE(db.CreateNewMacro(u"Keep"));
        }
        db.SaveMacroSetDB();
    }
    const auto before = fileBytes(file);
    TuiMacroSetClass db;
    EXPECT_FALSE(OpenMacroDatabase(db, file));
    EXPECT_EQ(fileBytes(file), before);
    EXPECT_EQ(db.CurrentMacroSetIndex(), -1);
}

TEST_F(DbFixture, FirstStartThroughTheProfileManagerUsesItsMacroFolder) {
    std::filesystem::create_directories(dir.path() / "install");
    writeBytes(dir.path() / "install" / "config.ini",
               std::vector<std::uint8_t>(std::begin(kIni), std::end(kIni) - 1));
    TDMOptions options;
    options.configFile = dir.path() / "install" / "config.ini";
    options.registryFile = dir.path() / "config" / "registry.sqlite3";
    options.documentsFolder = dir.path() / "docs";
    options.systemLanguageId = "0409";
    TDM dm(options);
    TuiMacroSetClass db;
    ASSERT_TRUE(OpenMacroDatabase(db, dm));
    const auto expected = dir.path() / "docs" / "Profile" / "Macros" / "MacroSet.MSDB";
    EXPECT_EQ(std::filesystem::weakly_canonical(db.MacroSetDBFile()), expected);
    EXPECT_EQ(std::filesystem::file_size(expected), kMacroSetDbSize);
    EXPECT_EQ(db.CurrentMacroSetName(), u"DefaultMacroSet");
}

// Every apply saves the database; a save that changes nothing leaves the file alone (no new file,
// no flush), and the next real change still lands.
TEST_F(DbFixture, SavingAnUnchangedDatabaseLeavesTheFileAlone) {
    TuiMacroSetClass db;
    ASSERT_TRUE(OpenMacroDatabase(db, file));
    db.SaveMacroSetDB();
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    db.SaveMacroSetDB();
    struct stat after {};
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);  // an atomic replacement would bring a new inode
    ASSERT_TRUE(db.CreateNewMacro(u"Macro3"));
    db.SaveMacroSetDB();
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino);
    EXPECT_EQ(le16(fileBytes(file), 64), 3);
}
