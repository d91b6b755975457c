// One exclusive hold on the mouse, shared by every program of the suite: a device transaction (an
// apply with its read-back, a switch, a verify, a read) runs whole while it is held, so no other
// program's request or reply lands in between. The hold is an flock on a file in the user's
// runtime folder named after the mouse's vendor collection; the kernel releases it when a holder
// dies. Holds nest within a process (the core routines take one themselves, callers may take a
// wider one around them) and are shared by its threads in turn.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>

namespace orn {

class DeviceTransaction {
public:
    // How long a transaction waits for the mouse by default: longer than a whole apply with its
    // read-back takes. ORN_DEVICE_WAIT_MS overrides it.
    static constexpr std::chrono::milliseconds kDefaultWait{30000};
    static std::chrono::milliseconds DefaultWait();

    // Waits at most `wait` for the mouse. Check held() before any device call.
    explicit DeviceTransaction(std::chrono::milliseconds wait = DefaultWait());
    ~DeviceTransaction();
    DeviceTransaction(const DeviceTransaction&) = delete;
    DeviceTransaction& operator=(const DeviceTransaction&) = delete;

    bool held() const { return held_; }
    // Why the mouse was not taken: "The mouse is busy: ornctl (pid 1234) is using it. ..."
    const std::string& busyText() const { return busy_; }

    // $XDG_RUNTIME_DIR/orn/mouse-FFA0-0001.lock (the vendor collection's usage page and usage).
    static std::filesystem::path LockFile();

private:
    bool held_ = false;
    std::string busy_;
};

}  // namespace orn
