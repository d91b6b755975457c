// Shared fixtures: a private temporary folder and a running emulated mouse on its real socket.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common/device/EmuTransport.h"
#include "common/device/TuiHIDData.h"
#include "common/device/emu/EmuServer.h"

namespace orn::test {

// mkdtemp replaces the trailing XXXXXX in place, so it needs the string's writable buffer, and it
// creates the folder itself. A failure throws instead of returning an unusable path.
inline std::filesystem::path makeTempFolder() {
    std::string t = (std::filesystem::temp_directory_path() / "orn-device-XXXXXX").string();
    if (::mkdtemp(t.data()) == nullptr) throw std::runtime_error("mkdtemp");
    return t;
}

// A missing or unreadable file gives an empty vector, because the first getline already fails.
inline std::vector<std::string> readLines(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// "SET 02 02 43 ..." for a report.
inline std::string logLine(const char* kind, const std::vector<std::uint8_t>& bytes) {
    // Each byte adds a space and two uppercase hex digits. hex holds those three characters plus
    // the terminator, so {0x02, 0x43} after "SET" gives "SET 02 43".
    std::string s = kind;
    char hex[4];
    for (auto b : bytes) {
        std::snprintf(hex, sizeof hex, " %02X", b);
        s += hex;
    }
    return s;
}

// Zeros are appended up to `size`. resize also cuts a longer vector down to `size`.
inline std::vector<std::uint8_t> padded(std::vector<std::uint8_t> v, std::size_t size) {
    v.resize(size, 0);
    return v;
}

// Counts the listings a transport is asked for.
class CountingTransport : public HidTransport {
public:
    // Calls are forwarded unchanged. The public counters let a test read how many listings and
    // opens the code under test asked for.
    explicit CountingTransport(std::shared_ptr<HidTransport> inner) : inner_(std::move(inner)) {}
    std::vector<HidInterfaceInfo> enumerate() override {
        ++enumerations;
        return inner_->enumerate();
    }
    std::unique_ptr<HidConnection> open(const std::string& path, int& error) override {
        ++opens;
        return inner_->open(path, error);
    }
    int enumerations = 0;
    int opens = 0;

private:
    std::shared_ptr<HidTransport> inner_;
};

class EmuFixture : public ::testing::Test {
protected:
    // Every test gets a new folder, and HOME and XDG_RUNTIME_DIR point into it, so paths built
    // from them fall inside the folder TearDown removes.
    void SetUp() override {
        dir = makeTempFolder();
        ::setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
        ::setenv("HOME", dir.c_str(), 1);
        emuFolder = dir / "emu";
        std::filesystem::create_directories(emuFolder);
        configIni = dir / "config.ini";
    }
    void TearDown() override {
        // The TuiHIDData is released before the emulators it may be connected to are destroyed.
        hid.reset();
        servers.clear();
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of TearDown.
        std::filesystem::remove_all(dir, ec);
    }
    // `refuse`: memory addresses whose writes the mouse refuses.
    EmuServer& startMouse(std::vector<std::uint16_t> refuse = {}) { return startMouse(std::move(refuse), {}); }
    // `descriptor`: what the emulator presents instead of the mouse's own report descriptor.
    EmuServer& startMouseWithDescriptor(std::vector<std::uint8_t> descriptor) {
        return startMouse({}, std::move(descriptor));
    }
    EmuServer& startMouse(std::vector<std::uint16_t> refuse, std::vector<std::uint8_t> descriptor) {
        EmuServer::Options o;
        o.reportDescriptor = std::move(descriptor);
        o.refuseWritesTo = std::move(refuse);
        return startMouseWith(std::move(o));
    }
    // Any other faults of the mouse (ignored writes, refused reads); folder and log are filled in.
    EmuServer& startMouseWith(EmuServer::Options o) {
        // The log index is the server count before the push, so the first mouse logs to emu0.log
        // and the second to emu1.log, matching logOf(i).
        o.folder = emuFolder;
        o.logFile = logOf(servers.size());
        servers.push_back(std::make_unique<EmuServer>(o));
        servers.back()->start();
        return *servers.back();
    }
    std::filesystem::path logOf(std::size_t i) const { return dir / ("emu" + std::to_string(i) + ".log"); }
    // Each call replaces the held TuiHIDData, so a reference returned by an earlier call must not
    // be used afterwards. Without a transport argument it talks to the emulators in emuFolder.
    TuiHIDData& makeHid(Executor* executor = nullptr, std::shared_ptr<HidTransport> transport = nullptr) {
        TuiHIDData::Options o;
        o.transport = transport ? transport : std::make_shared<EmuTransport>(emuFolder);
        o.configIni = configIni;
        o.executor = executor;
        hid = std::make_unique<TuiHIDData>(o);
        return *hid;
    }

    std::filesystem::path dir, emuFolder, configIni;
    std::vector<std::unique_ptr<EmuServer>> servers;
    std::unique_ptr<TuiHIDData> hid;
};

}  // namespace orn::test
