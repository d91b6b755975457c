// Client side of the emulated mouse: lists the running emulators' sockets and talks to them.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "common/device/HidTransport.h"

namespace orn {

class EmuTransport : public HidTransport {
public:
    EmuTransport();  // the folder of emuSocketFolder()
    // `owner`: the user whose folder and emulators are trusted (the effective user when absent).
    explicit EmuTransport(std::filesystem::path folder, std::optional<uid_t> owner = std::nullopt);
    ~EmuTransport() override;
    EmuTransport(const EmuTransport&) = delete;
    EmuTransport& operator=(const EmuTransport&) = delete;

    std::vector<HidInterfaceInfo> enumerate() override;
    std::unique_ptr<HidConnection> open(const std::string& path, int& error) override;

    bool owns(const std::string& path) const;
    const std::filesystem::path& folder() const { return folder_; }

private:
    struct Known {
        std::uint64_t inode = 0;
        HidInterfaceInfo info;
        int pendingFd = -1;  // asked, no answer yet: listed once the answer is there
        bool awaited = false;  // asked in this listing and able to answer: worth a short wait
    };
    std::filesystem::path folder_;
    uid_t owner_;
    // What each socket said about itself, while the same socket file is there. A socket left by
    // an emulator that was killed stays listed until open() fails on it, as an absent device. An
    // emulator that does not answer at once (stopped, hung) is asked once and then left out,
    // without waiting, until it answers or its socket changes.
    std::map<std::string, Known> known_;
};

// One request to an emulator (control commands of ornmouse-emu). Returns the reply's errno
// value, or the errno of a failed exchange.
int emuRequest(const std::filesystem::path& socket, std::span<const std::uint8_t> request);

}  // namespace orn
