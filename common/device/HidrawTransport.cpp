/*
 * Lists hidraw nodes through libudev and opens them as connections. For each node, enumerate reads
 * the parent HID device's report descriptor from sysfs and builds the hardware-ID list from that
 * device's HID_ID property, the USB interface number when the node sits under a USB interface, and
 * the usage of the descriptor's first top-level collection. A connection owns the opened
 * descriptor and closes it when destroyed: feature reports go through the hidraw ioctls, output
 * reports through write and input reports through read.
 */
#include "common/device/HidrawTransport.h"

#include <fcntl.h>
#include <libudev.h>
#include <linux/hidraw.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "common/device/HardwareIds.h"
#include "common/device/ReportDescriptor.h"

namespace orn {

namespace {

// A file that cannot be opened yields an empty vector, which the descriptor parser turns into no
// collections.
std::vector<std::uint8_t> readBinary(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class HidrawConnection : public HidConnection {
public:
    explicit HidrawConnection(int fd) : fd_(fd) {}
    ~HidrawConnection() override { ::close(fd_); }

    int setFeature(std::span<const std::uint8_t> r) override {
        // The ioctl length is the whole span, report-ID byte included; a negative result becomes
        // the errno value, any other 0.
        return ::ioctl(fd_, HIDIOCSFEATURE(r.size()), r.data()) < 0 ? errno : 0;
    }
    int getFeature(std::span<std::uint8_t> r) override {
        return ::ioctl(fd_, HIDIOCGFEATURE(r.size()), r.data()) < 0 ? errno : 0;
    }
    int writeOutput(std::span<const std::uint8_t> r) override {
        const ssize_t n = ::write(fd_, r.data(), r.size());
        return n < 0 ? errno : 0;
    }
    int pollFd() const override { return fd_; }
    ReadResult readInput(std::span<std::uint8_t> buffer) override {
        ReadResult res;
        // The node is opened non-blocking, so a read with nothing pending fails with EAGAIN and
        // counts as an error, not as a removal.
        const ssize_t n = ::read(fd_, buffer.data(), buffer.size());
        if (n >= 0) {
            res.size = static_cast<std::size_t>(n);
        } else {
            res.error = errno;
            // hidraw reports an unplugged device as ENODEV (older kernels: EIO).
            res.gone = errno == ENODEV || errno == EIO;
        }
        return res;
    }

private:
    int fd_;
};

}  // namespace

HidrawTransport::HidrawTransport() : udev_(udev_new()) {}
HidrawTransport::~HidrawTransport() {
    if (udev_) udev_unref(udev_);
}

std::vector<HidInterfaceInfo> HidrawTransport::enumerate() {
    std::vector<HidInterfaceInfo> out;
    udev* u = udev_;
    // udev_new can fail in the constructor; the listing is then empty rather than an error.
    if (u == nullptr) return out;
    udev_enumerate* e = udev_enumerate_new(u);
    udev_enumerate_add_match_subsystem(e, "hidraw");
    udev_enumerate_scan_devices(e);
    udev_list_entry* entry;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(e)) {
        udev_device* dev = udev_device_new_from_syspath(u, udev_list_entry_get_name(entry));
        if (dev == nullptr) continue;
        const char* node = udev_device_get_devnode(dev);
        // The HID parent belongs to dev and is released with it, so every use of hid comes before
        // dev's unref below.
        udev_device* hid = udev_device_get_parent_with_subsystem_devtype(dev, "hid", nullptr);
        const char* hidId = hid ? udev_device_get_property_value(hid, "HID_ID") : nullptr;
        if (node != nullptr && hid != nullptr) {
            HidInterfaceInfo info;
            info.path = node;
            info.reportDescriptor = readBinary(std::string(udev_device_get_syspath(hid)) + "/report_descriptor");
            HidIdentity id = (hidId ? parseHidIdValue(hidId) : std::nullopt).value_or(HidIdentity{});
            if (udev_device* intf = udev_device_get_parent_with_subsystem_devtype(dev, "usb", "usb_interface")) {
                // bInterfaceNumber is hexadecimal text in sysfs, e.g. "0a" gives 10.
                if (const char* n = udev_device_get_sysattr_value(intf, "bInterfaceNumber"))
                    id.interfaceNumber = static_cast<int>(std::strtol(n, nullptr, 16));
            }
            const HidDescriptorInfo parsed = parseReportDescriptor(info.reportDescriptor);
            // Only the first top-level collection's usage page and usage enter the identity, even
            // when the node carries several.
            if (!parsed.collections.empty()) {
                id.usagePage = parsed.collections.front().usagePage;
                id.usage = parsed.collections.front().usage;
            }
            info.hardwareIds = synthesiseHardwareIds(id);
            out.push_back(std::move(info));
        }
        udev_device_unref(dev);
    }
    udev_enumerate_unref(e);
    return out;
}

std::unique_ptr<HidConnection> HidrawTransport::open(const std::string& path, int& error) {
    // O_NONBLOCK keeps readInput from blocking when poll reports readiness without a report;
    // O_CLOEXEC keeps the node out of spawned programs.
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = errno;
        return nullptr;
    }
    error = 0;
    return std::make_unique<HidrawConnection>(fd);
}

}  // namespace orn
