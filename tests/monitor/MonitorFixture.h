// A private home for one test: runtime, config and documents folders in a temporary folder, a
// PulseAudio daemon with a null source, and an emulated mouse on its real socket.
#pragma once

#include "PulseDaemon.h"
#include "QtWait.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "common/device/EmuTransport.h"
#include "common/device/EmuWire.h"
#include "common/device/emu/EmuServer.h"

namespace orn::test {

class TempHome {
public:
    TempHome() {
        std::string t = (std::filesystem::temp_directory_path() / "orn-mon-XXXXXX").string();
        root_ = ::mkdtemp(t.data());
        for (const char* d : {"rt", "config", "home", "docs", "pulse"}) std::filesystem::create_directories(root_ / d);
        std::filesystem::permissions(root_ / "rt", std::filesystem::perms::owner_all);
        ::setenv("XDG_RUNTIME_DIR", (root_ / "rt").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
        ::setenv("HOME", (root_ / "home").c_str(), 1);
        ::setenv("XDG_DOCUMENTS_DIR", (root_ / "docs").c_str(), 1);
    }
    ~TempHome() {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path runtime() const { return root_ / "rt"; }
    std::filesystem::path emuFolder() const { return root_ / "rt" / "orn-hidemu"; }

private:
    std::filesystem::path root_;
};

// Whether an emulated mouse started with `ornmouse-emu run` has put its socket in place.
inline bool emulatedMouseServing() {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(emuwire::emuSocketFolder(false), ec))
        if (e.path().extension() == emuwire::kSocketSuffix) return true;
    return false;
}

}  // namespace orn::test
