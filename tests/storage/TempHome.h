// A temporary home for one test: folders for documents, config and the registry database, removed
// afterwards. Names are unique per process so that parallel test processes never collide.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/storage/DMUnit.h"

namespace orn::test {

// The constructor makes a uniquely named folder in the system temporary directory, then docs and
// install/config.ini inside it; the destructor deletes the whole tree.
class TempHome {
public:
    TempHome() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "orn-storage-XXXXXX").string();
        // mkdtemp replaces the trailing XXXXXX inside the buffer itself, which is why a mutable
        // string's data() is passed; it returns that same buffer naming the created folder.
        root_ = ::mkdtemp(tmpl.data());
        std::filesystem::create_directories(root_ / "docs");
        std::filesystem::create_directories(root_ / "install");
        // profileFolder=Profile here matches profileFolder() below, which is docs()/"Profile".
        writeText(root_ / "install" / "config.ini",
                  "[options]\nProfileRegFolder=OrnTZ740gmmouse\nprofileFolder=Profile\nprofilePrefix=Profile\n"
                  "profileMacroFolder=MacroDB\n[HelpFiles]\n0409=help/en.html\n0804=help/zh.html\n");
    }
    ~TempHome() {
        std::error_code ec;
        // Owner permissions are restored first so that remove_all can still descend if a test made
        // a folder unwritable; the error_code overloads keep the destructor from throwing.
        std::filesystem::permissions(root_, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(root_, ec);
    }
    // A copy would delete the same tree in its own destructor, so copying is disabled.
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path docs() const { return root_ / "docs"; }
    // Nothing in TempHome creates the config/orn folder.
    std::filesystem::path db() const { return root_ / "config" / "orn" / "registry.sqlite3"; }
    std::filesystem::path configIni() const { return root_ / "install" / "config.ini"; }
    std::filesystem::path profileFolder() const { return docs() / "Profile"; }

    // Options of a manager over this home; "now" is pinned so that defaults compare byte for byte.
    TDMOptions options(double now = 46000.5) const {
        TDMOptions o;
        o.configFile = configIni();
        o.registryFile = db();
        o.documentsFolder = docs();
        o.systemLanguageId = "0409";
        // The lambda captures now by value, so every call returns the same moment.
        o.now = [now] { return now; };
        return o;
    }

    static void writeText(const std::filesystem::path& p, const std::string& text) {
        // Binary mode avoids newline translation; the temporary stream flushes and closes at the
        // end of the statement.
        std::ofstream(p, std::ios::binary) << text;
    }
    static void writeBytes(const std::filesystem::path& p, const std::vector<std::uint8_t>& b) {
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()),
                                                 static_cast<std::streamsize>(b.size()));
    }

private:
    std::filesystem::path root_;
};

// Copies the object's raw representation, all sizeof(T) bytes including any padding.
template <class T>
std::vector<std::uint8_t> bytesOf(const T& record) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(&record);
    return std::vector<std::uint8_t>(p, p + sizeof(T));
}

}  // namespace orn::test
