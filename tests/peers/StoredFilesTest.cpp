// A FIFO in place of a stored file must not hold a program's start: the window tells what the file
// is instead of waiting on it.
#include "PeersFixture.h"

#include <sys/stat.h>

namespace orn {
namespace {

using namespace std::chrono_literals;
using test::Peers;

TEST_F(Peers, TheWindowStartsIntoAClearErrorWhenAStoredFileIsAFifo) {
    ASSERT_EQ(ornctl("macros list").code, 0);  // makes the folders, the store and the database
    const auto macroDb = home.root() / "docs" / "Profile" / "MacroDB" / "MacroSet.MSDB";
    const auto registry = RegistryStore::defaultPath();
    for (const std::filesystem::path& file : {macroDb, registry}) {
        std::filesystem::remove(file);
        ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0) << file;
        const auto err = home.root() / "OrnCfg.err";
        test::ChildProcess window({"/bin/sh", "-c", "exec '" + test::bin("OrnCfg") + "' 2>'" + err.string() + "'"});
        const std::string expected = file.filename().string() + "\" is a FIFO (named pipe), not a regular file";
        EXPECT_TRUE(test::eventually([&] { return slurp(err).find(expected) != std::string::npos; }, 5s))
            << slurp(err);
        std::filesystem::remove(file);
    }
}

}  // namespace
}  // namespace orn
