/*
 * Builds the mouse's vendor feature reports and sends them through TuiHIDData. Each report is the
 * report ID, header bytes 0 to 6 and any payload, in the smallest report size that fits. Memory
 * writes and reads name an address and a length in the header. A read sends a request report, then
 * fetches a reply whose echoed header must match. Each transfer takes a DeviceTransaction, and
 * routines making several transfers may hold an outer one. The profile writers encode every block
 * before the first write and record refused writes by name rather than stopping.
 */
#include "common/device/DeviceProtocol.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <thread>

#include "common/device/DeviceTransaction.h"
#include "common/storage/VendorCollection.h"

namespace orn {

namespace {

// This is the largest payload one write may carry; reads are bounded separately by the 4096-byte
// report.
constexpr std::size_t kMaxPayload = 2048;
// The pause taken before a profile or CPI-block write begins.
constexpr std::chrono::milliseconds kProfilePause{100};

}  // namespace

USAGE_AND_PAGE MouseCollection() {
    const VendorUsagePair p = VendorCollectionUsage();
    // A pair of zeros means no collection was set, so the mouse's own pair is used.
    return p.usagePage == 0 && p.usage == 0 ? kVendorCollection : USAGE_AND_PAGE{p.usage, p.usagePage};
}

namespace {

// Every transfer runs inside a device transaction (nested, so free, where the caller holds one).
Cardinal exchangeSet(TuiHIDData& hid, std::span<const Byte> report) {
    const DeviceTransaction transaction;
    if (!transaction.held()) return EBUSY;
    // The report is copied as built, report ID in byte 0 included, and DATASIZE is its full
    // length.
    auto p = std::make_unique<THIDDataParam>();
    p->UsageAndPage = MouseCollection();
    std::copy(report.begin(), report.end(), p->Data.Bytes.begin());
    p->Data.DATASIZE = static_cast<Cardinal>(report.size());
    return hid.HidFindAndSetFeatureReport(*p);
}

}  // namespace

void DevicePacing::doSleep(std::chrono::milliseconds d) const {
    if (sleep)
        sleep(d);
    else
        std::this_thread::sleep_for(d);
}

// Picks the smallest report that holds n. A 10-byte payload makes n = 18, giving ID 3 and 64
// bytes; anything past 2048 takes the 4096-byte report.
ReportChoice ChooseFeatureReport(std::size_t n) {
    if (n <= 16) return {2, 16};
    if (n <= 64) return {3, 64};
    if (n <= 1024) return {4, 1024};
    if (n <= 2048) return {5, 2048};
    return {6, 4096};
}

std::array<Byte, 8> MakeHeader(Byte command, Byte p1, Byte p2, Byte p3, Byte p4, Byte p5) {
    return {command, p1, p2, p3, p4, p5, 0, 0};
}

// Address and length go little-endian into bytes 1 to 4, and bytes 5 to 7 are 0xFA. Address 0x0190
// with length 65 gives cmd 90 01 41 00 FA FA FA.
std::array<Byte, 8> MakeMemoryHeader(Byte command, Word address, Word length) {
    return {command,
            static_cast<Byte>(address),
            static_cast<Byte>(address >> 8),
            static_cast<Byte>(length),
            static_cast<Byte>(length >> 8),
            0xFA,
            0xFA,
            0xFA};
}

std::vector<Byte> BuildCommandReport(const std::array<Byte, 8>& header, std::span<const Byte> payload) {
    const ReportChoice c = ChooseFeatureReport(payload.size() + 8);
    std::vector<Byte> r(c.size, 0);
    r[0] = c.id;
    std::copy_n(header.begin(), 7, r.begin() + 1);  // header byte 7 never goes on the wire
    // The payload starts at offset 8, after the ID and seven header bytes; a payload larger than
    // the report can take is cut to size - 8.
    std::copy_n(payload.begin(), std::min(payload.size(), c.size - 8), r.begin() + 8);
    return r;
}

Cardinal SendDeviceCommand(TuiHIDData& hid, const std::array<Byte, 8>& header, std::span<const Byte> payload) {
    // Only the write command carries a payload, of the length its header names.
    const std::size_t length = header[0] == kCmdWrite ? (header[3] | header[4] << 8) : 0;
    // A 65-byte write has 41 00 in header bytes 3 and 4, so length is 65. A shorter payload, or a
    // length past 2048, returns EINVAL without sending. Any other command goes out with no payload
    // even when one is passed.
    if (length > kMaxPayload || length > payload.size()) return EINVAL;
    return exchangeSet(hid, BuildCommandReport(header, payload.first(length)));
}

Cardinal WriteDeviceBlock(TuiHIDData& hid, std::span<const Byte> data, Word address) {
    // An empty block counts as success, with nothing sent.
    if (data.empty()) return 0;
    // This check comes before the size is cast to a 16-bit Word, so no length wraps.
    if (data.size() > kMaxPayload) return EINVAL;
    return SendDeviceCommand(hid, MakeMemoryHeader(kCmdWrite, address, static_cast<Word>(data.size())), data);
}

Cardinal ReadDeviceBlock(TuiHIDData& hid, std::span<Byte> destination, Word address) {
    // The request's 8 header bytes plus the data must fit the largest report, 4096 bytes.
    if (destination.size() + 8 > 4096) return EINVAL;
    // The request and its reply are one transaction: no other request may come between them.
    const DeviceTransaction transaction;
    if (!transaction.held()) return EBUSY;
    const Word length = static_cast<Word>(destination.size());
    // The request carries only the header. The same n is used below, so the reply is fetched with
    // the ID and size the length selects: a 42-byte CPI block gives n = 50, ID 3 and 64 bytes.
    if (const Cardinal e = exchangeSet(hid, BuildCommandReport(MakeMemoryHeader(kCmdRead, address, length), {})))
        return e;
    const ReportChoice c = ChooseFeatureReport(destination.size() + 8);
    auto p = std::make_unique<THIDDataParam>();
    p->UsageAndPage = MouseCollection();
    p->Data.ReportID() = c.id;
    p->Data.DATASIZE = static_cast<Cardinal>(c.size);
    const Cardinal e = hid.HidFindAndGetFeatureReport(*p);
    if (e != 0) return e;
    // The reply echoes the request's header: one for another address or length is not ours.
    const auto& r = p->Data.Bytes;
    // Bytes[0] holds the report ID, so the echoed command is at 1, the address at 2–3 and the
    // length at 4–5; data begins at 8. The destination is written only after every check passes.
    if (r[1] != kCmdRead || (r[2] | r[3] << 8) != address || (r[4] | r[5] << 8) != length) return EPROTO;
    std::copy_n(p->Data.Bytes.begin() + 8, destination.size(), destination.begin());
    return 0;
}

Cardinal WriteDeviceByte(TuiHIDData& hid, Byte value, Word address) {
    const Byte b[1] = {value};
    return WriteDeviceBlock(hid, b, address);
}

Cardinal SetDeviceLED(TuiHIDData& hid, const TLEDCONFIG& led) {
    const LEDBlock b = EncodeLEDBlock(led);
    // The first five LED bytes become header parameters p1 to p5. No payload goes with them, since
    // only the write command carries one.
    return SendDeviceCommand(hid, MakeHeader(kCmdLED, b[0], b[1], b[2], b[3], b[4]));
}

Cardinal SetDeviceSensorLift(TuiHIDData& hid, Byte lift) { return SendDeviceCommand(hid, MakeHeader(kCmdLift, lift)); }

Cardinal SendProfileCommand(TuiHIDData& hid, Byte p1, Byte p2) {
    return SendDeviceCommand(hid, MakeHeader(kCmdProfile, p1, p2));
}

Cardinal SendUpdateStateCommand(TuiHIDData& hid, Byte value) {
    return SendDeviceCommand(hid, MakeHeader(kCmdUpdate, value));
}

Cardinal ReadActiveCPIIndex(TuiHIDData& hid, int& index) {
    int slot = 0;
    // The slot read alongside the index is discarded.
    return ReadActiveCPILevel(hid, slot, index);
}

Cardinal ReadActiveCPILevel(TuiHIDData& hid, int& slot, int& index) {
    // The outer transaction spans both reads, so no other request comes between reading the active
    // slot and reading its CPI block; the nested transactions inside ReadDeviceBlock are then
    // free.
    const DeviceTransaction transaction;
    if (!transaction.held()) return EBUSY;
    Byte active[1] = {0};
    if (const Cardinal e = ReadDeviceBlock(hid, active, devmem::kActiveProfile)) return e;
    CPIBlock block{};
    if (const Cardinal e = ReadDeviceBlock(hid, block, devmem::cpiBlock(active[0]))) return e;
    // Both outputs are assigned only after both reads succeed. The index is byte 1 of the block,
    // where EncodeCPIBlock writes the current level.
    slot = active[0];
    index = block[1];
    return 0;
}

// Slots are 0-based, so index 1 gives "Profile2".
std::string ProfileSlotName(int index) { return "Profile" + std::to_string(index + 1); }

std::string DeviceBlockName(const std::string& what, Word address) {
    char hex[16];
    // Prints four uppercase hex digits, so 0x190 gives " (0x0190)", which fits the 16-byte buffer.
    std::snprintf(hex, sizeof hex, " (0x%04X)", address);
    return what + hex;
}

FailedWrites WriteProfileToDevice(TuiHIDData& hid, const TMouseProfileInfo& profile, int index, const DevicePacing& pacing) {
    pacing.doPump();
    pacing.doSleep(kProfilePause);
    // The buttons are reordered on a heap copy, so the caller's profile keeps its own button
    // order.
    auto copy = std::make_unique<TMouseProfileInfo>(profile);
    PrepareButtonBlockCopy(*copy);
    // All three blocks are encoded before the first write, so a DeviceValueError leaves the mouse
    // untouched.
    const ButtonBlock buttons = EncodeButtonBlock(*copy);
    const LEDBlock led = EncodeLEDBlock(copy->ConfigInfo.LEDConfig);
    const CPIBlock cpi = EncodeCPIBlock(*copy);
    const std::string of = " of " + ProfileSlotName(index);
    FailedWrites failed;
    // Each write is noted and the next one still goes out. No outer transaction is held here, so
    // each write takes its own.
    failed.note(WriteDeviceBlock(hid, buttons, devmem::buttonBlock(index)),
                DeviceBlockName("buttons" + of, devmem::buttonBlock(index)));
    pacing.doPump();
    failed.note(WriteDeviceBlock(hid, led, devmem::ledBlock(index)), DeviceBlockName("light" + of, devmem::ledBlock(index)));
    pacing.doPump();
    failed.note(WriteDeviceBlock(hid, cpi, devmem::cpiBlock(index)),
                DeviceBlockName("CPI levels" + of, devmem::cpiBlock(index)));
    pacing.doPump();
    return failed;
}

FailedWrites WriteCPIBlockToDevice(TuiHIDData& hid, const TMouseProfileInfo& profile, int index, const DevicePacing& pacing) {
    const DeviceTransaction transaction;
    // When the transaction is busy, its busy text is the only failed name and nothing is sent.
    if (!transaction.held()) return {{transaction.busyText()}};
    pacing.doPump();
    pacing.doSleep(kProfilePause);
    // Only the CPI block is written, so no button reordering is needed.
    const CPIBlock cpi = EncodeCPIBlock(profile);
    FailedWrites failed;
    failed.note(WriteDeviceBlock(hid, cpi, devmem::cpiBlock(index)),
                DeviceBlockName("CPI levels of " + ProfileSlotName(index), devmem::cpiBlock(index)));
    pacing.doPump();
    return failed;
}

FailedWrites WriteActiveProfileToDevice(TuiHIDData& hid, int index) {
    const DeviceTransaction transaction;
    if (!transaction.held()) return {{transaction.busyText()}};
    FailedWrites failed;
    failed.note(WriteDeviceByte(hid, static_cast<Byte>(index), devmem::kActiveProfile),
                DeviceBlockName("active profile", devmem::kActiveProfile));
    // The profile command is sent even when the byte write was refused, and both run under this
    // one transaction.
    failed.note(SendProfileCommand(hid, 1, static_cast<Byte>(index)), "profile command (command 1)");
    return failed;
}

}  // namespace orn
