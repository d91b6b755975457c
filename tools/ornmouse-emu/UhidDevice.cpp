/*
 * Makes the emulated mouse a kernel HID device through /dev/uhid. The constructor writes
 * UHID_CREATE2 with the emulator's report descriptor, vendor and product. Then serve is called
 * whenever the descriptor is readable: it reads one kernel event and answers feature-report get
 * and set requests through EmuServer::withMouse. sendInput pushes input reports as UHID_INPUT2,
 * and the destructor writes UHID_DESTROY before closing the descriptor.
 */
#include "tools/ornmouse-emu/UhidDevice.h"

#include <fcntl.h>
#include <linux/uhid.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace orn {

namespace {
constexpr const char* kUhid = "/dev/uhid";

// The write result is ignored because replies and the destroy event have no caller that could act
// on a failure.
void send(int fd, const uhid_event& ev) {
    [[maybe_unused]] const ssize_t n = ::write(fd, &ev, sizeof ev);
}
}  // namespace

bool UhidDevice::available() { return ::access(kUhid, F_OK) == 0; }

UhidDevice::UhidDevice() {
    fd_ = ::open(kUhid, O_RDWR | O_CLOEXEC);
    if (fd_ < 0) throw std::runtime_error(std::string("cannot open ") + kUhid + ": " + std::strerror(errno));
    uhid_event ev{};
    ev.type = UHID_CREATE2;
    // Copies at most size-1 bytes, so the last byte keeps the zero set by ev{} and the name stays
    // terminated.
    std::strncpy(reinterpret_cast<char*>(ev.u.create2.name), "ornmouse-emu", sizeof ev.u.create2.name - 1);
    const auto d = EmuMouse::reportDescriptor();
    std::copy(d.begin(), d.end(), ev.u.create2.rd_data);
    ev.u.create2.rd_size = static_cast<__u16>(d.size());
    ev.u.create2.bus = 0x03;  // USB
    ev.u.create2.vendor = EmuMouse::kVendor;
    ev.u.create2.product = EmuMouse::kProduct;
    if (::write(fd_, &ev, sizeof ev) < 0) {
        const int e = errno;
        ::close(fd_);
        throw std::runtime_error(std::string("cannot create the kernel device: ") + std::strerror(e));
    }
}

UhidDevice::~UhidDevice() {
    uhid_event ev{};
    ev.type = UHID_DESTROY;
    send(fd_, ev);
    ::close(fd_);
}

void UhidDevice::serve(EmuServer& server) {
    uhid_event ev{};
    // An empty or failed read leaves nothing to answer. Event types other than the two report
    // requests are read and dropped.
    if (::read(fd_, &ev, sizeof ev) <= 0) return;
    if (ev.type == UHID_GET_REPORT) {
        uhid_event reply{};
        reply.type = UHID_GET_REPORT_REPLY;
        reply.u.get_report_reply.id = ev.u.get_report.id;
        // A size of 0 means the emulator knows no such report number; the reply then carries
        // EINVAL without calling the mouse. The buffer still holds at least one byte, so r[0] can
        // be written.
        const std::size_t size = EmuMouse::featureReportSize(ev.u.get_report.rnum);
        std::vector<std::uint8_t> r(std::max<std::size_t>(size, 1));
        // Byte 0 carries the requested report number.
        r[0] = ev.u.get_report.rnum;
        const int err = size == 0 ? EINVAL : server.withMouse([&](EmuMouse& m) { return m.getFeature(r); });
        reply.u.get_report_reply.err = static_cast<__u16>(err);
        if (err == 0) {
            server.logReport("GET", r);
            // The reply is clipped to the data array, so a report longer than UHID_DATA_MAX is
            // truncated.
            const std::size_t n = std::min<std::size_t>(r.size(), UHID_DATA_MAX);
            std::copy_n(r.begin(), n, reply.u.get_report_reply.data);
            reply.u.get_report_reply.size = static_cast<__u16>(n);
        }
        send(fd_, reply);
    } else if (ev.type == UHID_SET_REPORT) {
        // The size the kernel gives is clamped to the data array before the span is built.
        const std::span<const std::uint8_t> r(ev.u.set_report.data, std::min<std::size_t>(ev.u.set_report.size, UHID_DATA_MAX));
        server.logReport("SET", r);
        uhid_event reply{};
        reply.type = UHID_SET_REPORT_REPLY;
        reply.u.set_report_reply.id = ev.u.set_report.id;
        reply.u.set_report_reply.err =
            static_cast<__u16>(server.withMouse([&](EmuMouse& m) { return m.setFeature(r); }));
        send(fd_, reply);
    }
}

void UhidDevice::sendInput(std::span<const std::uint8_t> report) {
    uhid_event ev{};
    ev.type = UHID_INPUT2;
    const std::size_t n = std::min<std::size_t>(report.size(), UHID_DATA_MAX);
    std::copy_n(report.begin(), n, ev.u.input2.data);
    ev.u.input2.size = static_cast<__u16>(n);
    send(fd_, ev);
}

}  // namespace orn
