/*
 * Checks importing a profile file into the current slot of the profile manager `TDM`, and
 * exporting it back out. `LoadProfileFileFromPath` judges a file by its first four bytes as a
 * version, then by its length against the record, then by damaged fields. Only after all three
 * checks pass does it replace the slot's record, the working copy `FCurrentProfileInfo` and the
 * registry value; any refusal leaves all three as they were. `SaveProfileFileToPath` writes the
 * current slot's record. It refuses when a "tmp2323" folder already exists at the destination, and
 * it leaves no such folder behind. Each test gets its own temporary home and a fresh `TDM`.
 */
#include "common/storage/ProfileFiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>

#include "common/storage/AtomicFile.h"
#include "tests/storage/TempHome.h"

namespace orn {
namespace {

using test::bytesOf;
using test::TempHome;

// The registry key under which slot records such as Profile1.gpf are stored.
constexpr const char* kKey = "software\\OrnTZ740gmmouse";

class ProfileFilesTest : public ::testing::Test {
protected:
    TempHome home;
    // Members initialise in declaration order, so `home` exists before the `TDM` reads its
    // options.
    std::unique_ptr<TDM> dm = std::make_unique<TDM>(home.options());

    // Another slot's sound profile (Profile3's buttons differ from Profile1's), cut or padded with a
    // pattern to `size`, with the version bytes given.
    std::vector<std::uint8_t> fileWithVersion(std::uint8_t b0, std::uint8_t b1, std::size_t size = 120928) {
        std::vector<std::uint8_t> f = dm->ProfileComponent(2)->MemoryStream();
        // Resizing pads with zeros or cuts. Bytes past 120928 then get the pattern `i % 251`; for
        // example, byte 120928 becomes 120928 % 251 = 197. For sizes up to 120928 the loop never
        // runs.
        f.resize(size, 0);
        for (std::size_t i = 120928; i < size; ++i) f[i] = static_cast<std::uint8_t>(i % 251);
        // These guards let sizes 0 and 1 build without indexing past the end.
        if (size > 0) f[0] = b0;
        if (size > 1) f[1] = b1;
        return f;
    }
};

TEST_F(ProfileFilesTest, AcceptanceLooksAtTheVersionOnly) {
    const struct {
        std::vector<std::uint8_t> head;
        bool accepted;
    } cases[] = {{{0x03, 0x01, 0x00, 0x00}, true},
                 {{0x04, 0x01, 0x00, 0x00}, false},
                 {{0x03, 0x01, 0x00, 0x01}, false},
                 {{0x03, 0x01, 0x00}, false},
                 {{}, false},
                 {{0x03, 0x01, 0x00, 0x00, 0xFF, 0xFF}, true}};
    // Only the exact head 03 01 00 00 is accepted. Fewer than four bytes is refused, and bytes
    // after the fourth are ignored.
    for (const auto& c : cases) EXPECT_EQ(IsAcceptedProfileFile(c.head), c.accepted) << c.head.size();
}

TEST_F(ProfileFilesTest, AcceptedFileReplacesTheCurrentSlotAndIsSaved) {
    const auto file = home.docs() / "in.gpf";
    const auto bytes = fileWithVersion(0x03, 0x01);
    TempHome::writeBytes(file, bytes);
    EXPECT_EQ(LoadProfileFileFromPath(*dm, file), kProfileFileLoaded);
    EXPECT_EQ(dm->ProfileComponent(0)->MemoryStream(), bytes);
    EXPECT_EQ(bytesOf(dm->FCurrentProfileInfo), bytes);
    EXPECT_TRUE(dm->IsProfileChanged(0));
    RegistryStore s(home.db());
    EXPECT_EQ(s.readBinary(kKey, "Profile1.gpf"), bytes);
    // The slot's storage place does not change.
    EXPECT_EQ(dm->ProfileComponent(0)->FileName(), "Profile1.gpf");
}

TEST_F(ProfileFilesTest, RefusedFilesChangeNothing) {
    const auto before = dm->ProfileComponent(0)->MemoryStream();
    const auto file = home.docs() / "bad.gpf";
    // The version is right but every other byte is zero, so the button count reads 0 and the file
    // counts as damaged, not as a foreign file.
    auto zeroBody = std::vector<std::uint8_t>(120928, 0);
    zeroBody[0] = 0x03;
    zeroBody[1] = 0x01;
    auto badRate = fileWithVersion(0x03, 0x01);
    badRate[872 + 74572] = 0xD0;  // ReportRate 2000 (0x07D0)
    badRate[872 + 74573] = 0x07;
    const struct {
        std::vector<std::uint8_t> content;
        int result;
        const char* damage;
    } cases[] = {
        {fileWithVersion(0x04, 0x01), kProfileFileVersionIncorrect, ""},
        {{}, kProfileFileNotAProfile, ""},
        {std::vector<std::uint8_t>{'%', 'P', 'D', 'F', '-', '1', '.', '4', '\n'}, kProfileFileNotAProfile, ""},
        {zeroBody, kProfileFileDamaged, "button count is 0, outside 9..15"},
        {badRate, kProfileFileDamaged, "report rate is 2000 Hz, not 125, 250, 500 or 1000"},
    };
    for (const auto& c : cases) {
        TempHome::writeBytes(file, c.content);
        std::string damage;
        // `nullptr` skips the cut flag. The damage text stays empty for refusals other than
        // damage.
        EXPECT_EQ(LoadProfileFileFromPath(*dm, file, nullptr, &damage), c.result) << c.damage;
        EXPECT_EQ(damage, c.damage);
    }
    // A missing file gives the same result as an empty or foreign one.
    EXPECT_EQ(LoadProfileFileFromPath(*dm, home.docs() / "missing.gpf"), kProfileFileNotAProfile);
    EXPECT_EQ(dm->ProfileComponent(0)->MemoryStream(), before);
    EXPECT_EQ(bytesOf(dm->FCurrentProfileInfo), before);
    EXPECT_FALSE(dm->IsProfileChanged(0));
    RegistryStore s(home.db());
    // No refusal created the registry value either.
    EXPECT_FALSE(s.valueExists(kKey, "Profile1.gpf"));
}

// Only a record's bytes are taken from a longer file, so neither the registry nor the mirror file
// ever holds the rest.
TEST_F(ProfileFilesTest, LongerFileGivesOnlyTheRecordToTheSlotAndItsStorage) {
    const auto file = home.docs() / "long.gpf";
    const auto bytes = fileWithVersion(0x03, 0x01, 120928 + 5000);
    TempHome::writeBytes(file, bytes);
    bool cut = false;
    // `cut` reports that the 5000 extra bytes were dropped.
    EXPECT_EQ(LoadProfileFileFromPath(*dm, file, &cut), kProfileFileLoaded);
    EXPECT_TRUE(cut);
    const std::vector<std::uint8_t> record(bytes.begin(), bytes.begin() + 120928);
    EXPECT_EQ(dm->ProfileComponent(0)->MemoryStream(), record);
    // This save writes both the registry value and the mirror file in the profile folder. Both
    // must hold exactly the record.
    dm->SaveBackAllProfileInfoToFile();
    EXPECT_EQ(RegistryStore(home.db()).readBinary(kKey, "Profile1.gpf"), record);
    EXPECT_EQ(readWholeFile(home.profileFolder() / "Profile1.gpf"), record);
    TempHome::writeBytes(file, record);
    EXPECT_EQ(LoadProfileFileFromPath(*dm, file, &cut), kProfileFileLoaded);
    // A file of exact length resets `cut` to false, so the flag is written on every call, not only
    // set.
    EXPECT_FALSE(cut);
}

// A file with the right version that ends before the record does is refused whole: no byte of it
// mixes with the previous working copy.
TEST_F(ProfileFilesTest, ShortAcceptedFileIsRefusedAndChangesNothing) {
    const auto previous = bytesOf(dm->FCurrentProfileInfo);
    const auto stored = dm->ProfileComponent(dm->FProfileIndex)->MemoryStream();
    // The sizes are 4 bytes (enough for the version check), 100 bytes, and one byte short of a
    // full `TMouseProfileInfo`.
    for (const std::size_t size : {std::size_t{4}, std::size_t{100}, sizeof(TMouseProfileInfo) - 1}) {
        SCOPED_TRACE(size);
        const auto file = home.docs() / "short.gpf";
        TempHome::writeBytes(file, fileWithVersion(0x03, 0x01, size));
        // This gets its own result, distinct from `kProfileFileNotAProfile`, because the version
        // matched.
        EXPECT_EQ(LoadProfileFileFromPath(*dm, file), kProfileFileTooShort);
        EXPECT_EQ(bytesOf(dm->FCurrentProfileInfo), previous);
        EXPECT_EQ(dm->ProfileComponent(dm->FProfileIndex)->MemoryStream(), stored);
    }
}

TEST_F(ProfileFilesTest, SavedProfileLoadsIntoAnotherSlotByteForByte) {
    // Makes slot index 1 current, so the save exports that slot.
    ASSERT_TRUE(dm->SwitchToProfile(1));
    const auto file = home.docs() / "p2.gpf";
    ASSERT_EQ(SaveProfileFileToPath(*dm, file), SaveProfileFileResult::Saved);
    EXPECT_FALSE(std::filesystem::exists(home.docs() / "tmp2323"));
    const auto saved = readWholeFile(file);
    EXPECT_EQ(saved, dm->ProfileComponent(1)->MemoryStream());
    ASSERT_TRUE(dm->SwitchToProfile(4));
    // Slot 4 is now current, so the import lands there.
    ASSERT_EQ(LoadProfileFileFromPath(*dm, file), kProfileFileLoaded);
    EXPECT_EQ(dm->ProfileComponent(4)->MemoryStream(), saved);  // FProfileUID included
}

TEST_F(ProfileFilesTest, ExistingProbeFolderRefusesTheSave) {
    std::filesystem::create_directory(home.docs() / "tmp2323");
    EXPECT_EQ(SaveProfileFileToPath(*dm, home.docs() / "x.gpf"), SaveProfileFileResult::NoPermission);
    EXPECT_FALSE(std::filesystem::exists(home.docs() / "x.gpf"));
    // The save refuses without removing a folder that it did not create.
    EXPECT_TRUE(std::filesystem::is_directory(home.docs() / "tmp2323"));
}

// Root may create folders anywhere, so the save runs in a child that drops to an unprivileged user.
TEST_F(ProfileFilesTest, ReadOnlyFolderRefusesTheSaveAndWritesNothing) {
    const auto ro = home.root() / "ro";
    std::filesystem::create_directory(ro);
    ::chmod(home.root().c_str(), 0755);
    ::chmod(ro.c_str(), 0555);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Child exit codes: 0 for the expected refusal, 1 for another result, 2 for an exception,
        // 3 if dropping privileges failed.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
        try {
            ::_exit(SaveProfileFileToPath(*dm, ro / "x.gpf") == SaveProfileFileResult::NoPermission ? 0 : 1);
        } catch (...) {
            ::_exit(2);
        }
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // Besides the refusal, nothing may have been created in the folder.
    EXPECT_TRUE(std::filesystem::is_empty(ro));
    EXPECT_EQ(std::string(kNoPermissionToSaveText), "No permission to save file!please change directory!");
}

}  // namespace
}  // namespace orn
