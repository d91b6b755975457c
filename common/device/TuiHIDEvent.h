// Device presence events: a HID interface arrived, was removed, or the device tree changed. Fed
// by a udev monitor on hidraw and by the emulated mice appearing and going in their folder. The
// events do not tell which device; owners re-scan with TuiHIDData.
//
// Event-loop integration: the owner watches fd() (readable = work pending) and calls dispatch()
// on its own thread, which raises the events there. Right after creation a device change is
// pending, and one arrival follows after the start delay (1.5 s), so that an owner starts
// working with a mouse that was plugged in before it started.
#pragma once

#include <chrono>
#include <exception>
#include <filesystem>
#include <functional>

struct udev;
struct udev_monitor;

namespace orn {

class TuiHIDEvent {
public:
    using TNotifyEvent = std::function<void(TuiHIDEvent& sender)>;

    struct Options {
        std::filesystem::path emuFolder;  // empty: the emulated mice's folder (created)
        bool watchUdev = true;
        std::chrono::milliseconds startDelay{1500};
    };

    TuiHIDEvent();
    explicit TuiHIDEvent(Options options);
    ~TuiHIDEvent();
    TuiHIDEvent(const TuiHIDEvent&) = delete;
    TuiHIDEvent& operator=(const TuiHIDEvent&) = delete;

    int fd() const { return epollFd_; }
    // Raises what is pending; never blocks. An exception from a handler goes to OnException
    // (default: a line on stderr) and later events still come.
    void dispatch();

    TNotifyEvent OnDeviceArrival;
    TNotifyEvent OnDeviceRemove;
    TNotifyEvent OnDeviceChange;
    std::function<void(std::exception_ptr)> OnException;

    // False when neither udev nor the emulator folder could be watched (only the posted change
    // and the start arrival will come).
    bool registered() const { return registered_; }

private:
    void raise(const TNotifyEvent& e);

    int epollFd_ = -1;
    int postedFd_ = -1;
    int timerFd_ = -1;
    int inotifyFd_ = -1;
    ::udev* udev_ = nullptr;
    ::udev_monitor* monitor_ = nullptr;
    bool registered_ = false;
};

}  // namespace orn
