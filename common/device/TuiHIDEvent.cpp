/*
 * Merges an eventfd, a one-shot timerfd, an optional udev hidraw monitor and an inotify watch on
 * the emulator socket folder into one epoll descriptor that the owner watches. dispatch reads each
 * source without blocking and turns what it finds into change, arrival and remove events, in a
 * fixed order: the posted change, then the timer arrival, then udev, then inotify. registered_
 * becomes true when either the udev monitor or the folder watch could be added.
 */
#include "common/device/TuiHIDEvent.h"

#include <libudev.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cstring>
#include <iostream>
#include <string_view>

#include "common/device/EmuWire.h"

namespace orn {

namespace {

// Level-triggered EPOLLIN, so fd() stays readable until dispatch drains the source.
void addToEpoll(int epollFd, int fd) {
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = fd;
    ::epoll_ctl(epollFd, EPOLL_CTL_ADD, fd, &ev);
}

// The name must be strictly longer than the suffix, so a file named only the suffix is ignored.
bool isDeviceSocket(std::string_view name) {
    const std::string_view suffix = emuwire::kSocketSuffix;
    return name.size() > suffix.size() && name.substr(name.size() - suffix.size()) == suffix;
}

}  // namespace

TuiHIDEvent::TuiHIDEvent() : TuiHIDEvent(Options{}) {}

TuiHIDEvent::TuiHIDEvent(Options options) {
    epollFd_ = ::epoll_create1(EPOLL_CLOEXEC);

    // The device change posted at creation.
    postedFd_ = ::eventfd(1, EFD_CLOEXEC | EFD_NONBLOCK);
    addToEpoll(epollFd_, postedFd_);

    timerFd_ = ::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
    itimerspec t{};
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(options.startDelay).count();
    t.it_value.tv_sec = ns / 1000000000;
    // An all-zero it_value would disarm the timer, so a zero delay becomes 1 ns. With the 1500 ms
    // default, ns is 1500000000, giving 1 s and 0 ns. it_interval stays zero, so the timer is
    // one-shot.
    t.it_value.tv_nsec = std::max<long long>(ns % 1000000000, ns == 0 ? 1 : 0);
    ::timerfd_settime(timerFd_, 0, &t, nullptr);
    addToEpoll(epollFd_, timerFd_);

    if (options.watchUdev && (udev_ = udev_new()) != nullptr) {
        monitor_ = udev_monitor_new_from_netlink(udev_, "udev");
        if (monitor_ != nullptr && udev_monitor_filter_add_match_subsystem_devtype(monitor_, "hidraw", nullptr) >= 0 &&
            udev_monitor_enable_receiving(monitor_) >= 0) {
            addToEpoll(epollFd_, udev_monitor_get_fd(monitor_));
            registered_ = true;
        } else if (monitor_ != nullptr) {
            udev_monitor_unref(monitor_);
            monitor_ = nullptr;
        }
    }

    const std::filesystem::path folder =
        options.emuFolder.empty() ? emuwire::emuSocketFolder(true) : options.emuFolder;
    inotifyFd_ = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (inotifyFd_ >= 0 &&
        ::inotify_add_watch(inotifyFd_, folder.c_str(), IN_CREATE | IN_MOVED_TO | IN_DELETE | IN_MOVED_FROM) >= 0) {
        addToEpoll(epollFd_, inotifyFd_);
        registered_ = true;
    }
}

TuiHIDEvent::~TuiHIDEvent() {
    if (monitor_) udev_monitor_unref(monitor_);
    if (udev_) udev_unref(udev_);
    // Descriptors still at -1 were never created and are skipped.
    for (int fd : {inotifyFd_, timerFd_, postedFd_, epollFd_})
        if (fd >= 0) ::close(fd);
}

void TuiHIDEvent::raise(const TNotifyEvent& e) {
    // Catching every exception here lets dispatch go on to the remaining sources and events.
    if (!e) return;
    try {
        e(*this);
    } catch (...) {
        if (OnException) {
            OnException(std::current_exception());
        } else {
            try {
                // Rethrown only to reach what() for the stderr line.
                throw;
            } catch (const std::exception& x) {
                std::cerr << "device event handler failed: " << x.what() << "\n";
            } catch (...) {
                std::cerr << "device event handler failed\n";
            }
        }
    }
}

void TuiHIDEvent::dispatch() {
    std::uint64_t count = 0;
    // A read returns all 8 bytes only while the counter is nonzero; otherwise the non-blocking fd
    // fails and nothing is raised.
    if (::read(postedFd_, &count, sizeof count) == sizeof count) raise(OnDeviceChange);

    if (::read(timerFd_, &count, sizeof count) == sizeof count) {
        // One shot: the timer is never armed again.
        raise(OnDeviceArrival);
    }

    if (monitor_ != nullptr) {
        // Loops until the monitor returns null, draining every queued uevent. Each uevent raises a
        // change; only "add" and "remove" add an arrival or a removal.
        while (udev_device* dev = udev_monitor_receive_device(monitor_)) {
            const char* action = udev_device_get_action(dev);
            const std::string_view a = action ? action : "";
            udev_device_unref(dev);
            raise(OnDeviceChange);
            if (a == "add") raise(OnDeviceArrival);
            if (a == "remove") raise(OnDeviceRemove);
        }
    }

    if (inotifyFd_ >= 0) {
        // Aligned so that each record can be read in place as an inotify_event.
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(inotifyFd_, buffer, sizeof buffer);
            if (n <= 0) break;
            for (ssize_t off = 0; off < n;) {
                const auto* ev = reinterpret_cast<const inotify_event*>(buffer + off);
                // Each record is the fixed header followed by len bytes of name.
                off += static_cast<ssize_t>(sizeof(inotify_event) + ev->len);
                // A len of 0 is an event on the watched folder itself and is skipped.
                if (ev->len == 0 || !isDeviceSocket(ev->name)) continue;
                raise(OnDeviceChange);
                if (ev->mask & (IN_CREATE | IN_MOVED_TO)) raise(OnDeviceArrival);
                if (ev->mask & (IN_DELETE | IN_MOVED_FROM)) raise(OnDeviceRemove);
            }
        }
    }
}

}  // namespace orn
