// HID device access on nodes that carry more than the mouse's vendor collection, output reports,
// the read filter, and emulators that do not answer or are not the user's own.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <mutex>

#include "TestSupport.h"
#include "common/device/EmuWire.h"

namespace orn {
namespace {

using namespace std::chrono_literals;
using test::EmuFixture;
using Bytes = std::vector<Byte>;

// A keyboard (input report 1: modifiers, reserved, six keys = 9 bytes with the ID; LED output
// report 1) and the mouse's vendor collection (input report 7 and output report 9, 8 bytes each
// with the ID), on one node.
const Bytes kKeyboardAndVendor = {
    0x05, 0x01, 0x09, 0x06, 0xA1, 0x01, 0x85, 0x01, 0x05, 0x07, 0x19, 0xE0, 0x29, 0xE7, 0x15, 0x00,
    0x25, 0x01, 0x75, 0x01, 0x95, 0x08, 0x81, 0x02, 0x95, 0x01, 0x75, 0x08, 0x81, 0x01, 0x95, 0x05,
    0x75, 0x01, 0x05, 0x08, 0x19, 0x01, 0x29, 0x05, 0x91, 0x02, 0x95, 0x01, 0x75, 0x03, 0x91, 0x01,
    0x95, 0x06, 0x75, 0x08, 0x15, 0x00, 0x25, 0x65, 0x05, 0x07, 0x19, 0x00, 0x29, 0x65, 0x81, 0x00,
    0xC0,
    0x06, 0xA0, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08,
    0x85, 0x07, 0x95, 0x07, 0x09, 0x01, 0x81, 0x02,
    0x85, 0x09, 0x95, 0x07, 0x09, 0x01, 0x91, 0x02,
    0xC0};

// The USB boot mouse: three buttons, X and Y, no report IDs.
const Bytes kBootMouse = {
    0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0x09, 0x01, 0xA1, 0x00, 0x05, 0x09, 0x19, 0x01, 0x29, 0x03,
    0x15, 0x00, 0x25, 0x01, 0x95, 0x03, 0x75, 0x01, 0x81, 0x02, 0x95, 0x01, 0x75, 0x05, 0x81, 0x01,
    0x05, 0x01, 0x09, 0x30, 0x09, 0x31, 0x15, 0x81, 0x25, 0x7F, 0x75, 0x08, 0x95, 0x02, 0x81, 0x06,
    0xC0, 0xC0};

constexpr USAGE_AND_PAGE kMouseCollection{0x0002, 0x0001};
const std::string kEmuId = "HID\\VID_1209&PID_0001&MI_00";

std::unique_ptr<THIDDataParam> param(const Bytes& report, Cardinal dataSize, std::string deviceId = "") {
    auto p = std::make_unique<THIDDataParam>();
    p->UsageAndPage = kVendorCollection;
    p->DeviceID = std::move(deviceId);
    std::copy(report.begin(), report.end(), p->Data.Bytes.begin());
    p->Data.DATASIZE = dataSize;
    return p;
}

class HidNode : public EmuFixture {};

TEST_F(HidNode, ReaderDeliversOnlyItsOwnCollectionsReports) {
    EmuServer& mouse = startMouseWithDescriptor(kKeyboardAndVendor);
    QueueExecutor owner;
    TuiHIDData& h = makeHid(&owner);
    std::vector<std::pair<Byte, Bytes>> got;
    h.OnData = [&](const std::string&, const std::string&, Byte id, const Byte* data, Word size) {
        got.emplace_back(id, Bytes(data, data + size));
    };
    h.HidFindAndReadDevice(kVendorCollection, "*");
    mouse.sendInput(Bytes{1, 0x02, 0x00, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09});  // the keyboard's
    mouse.sendInput(Bytes{7, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00});        // the mouse's key 0
    ASSERT_TRUE(owner.runUntil(10s, [&] { return !got.empty() && got.back().first == 7; }));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].second, (Bytes{1, 0, 0, 0, 0, 0, 0}));
    h.HidStopRead();
}

TEST_F(HidNode, ParsedButtonDataWithoutReportIds) {
    EmuServer& mouse = startMouseWithDescriptor(kBootMouse);
    TuiHIDData& h = makeHid();
    std::mutex m;
    std::vector<std::pair<Byte, Cardinal>> got;
    h.FastOnData = true;
    h.OnParsedData = [&](const std::string&, const std::string&, Byte id, Cardinal buttonData) {
        std::lock_guard lock(m);
        got.emplace_back(id, buttonData);
    };
    h.HidFindAndReadDevice(kMouseCollection, "*");
    mouse.sendInput(Bytes{0x01, 0x10, 0xF0});  // button 1 down, some movement
    mouse.sendInput(Bytes{0x00, 0x00, 0x00});  // released
    const auto end = std::chrono::steady_clock::now() + 10s;
    for (;;) {
        {
            std::lock_guard lock(m);
            if (got.size() >= 2 || std::chrono::steady_clock::now() > end) break;
        }
        std::this_thread::sleep_for(2ms);
    }
    hid.reset();
    EXPECT_EQ(got, (std::vector<std::pair<Byte, Cardinal>>{{0, 0x00010000u}, {0, 0x00000001u}}));
}

TEST_F(HidNode, OutputReportsOfBothWriteVariants) {
    startMouseWithDescriptor(kKeyboardAndVendor);
    TuiHIDData& h = makeHid();
    const Bytes report = {9, 1, 2, 3, 4, 5, 6, 7};
    // DATASIZE counts the data bytes: the ID byte goes out in front of them.
    EXPECT_TRUE(h.HidFindAndWriteDevice(*param(report, 7)));
    // Here DATASIZE counts the ID byte.
    EXPECT_TRUE(h.HidFindAndWriteDeviceBYHID(*param(report, 8)));
    EXPECT_TRUE(h.HidFindAndWriteDeviceBYHID(*param(report, 3)));
    // Longer than the collection's output report: no interface takes it.
    EXPECT_FALSE(h.HidFindAndWriteDevice(*param(report, 8)));
    EXPECT_FALSE(h.HidFindAndWriteDeviceBYHID(*param(report, 9)));
    EXPECT_EQ(test::readLines(logOf(0)),
              (std::vector<std::string>{"OUT 09 01 02 03 04 05 06 07", "OUT 09 01 02 03 04 05 06 07", "OUT 09 01 02"}));
}

TEST_F(HidNode, ReadFilterWithDeviceList) {
    startMouse();
    struct Case {
        std::string list, hidid;
        std::size_t readers;
    };
    const std::vector<Case> cases = {
        {"", "", 1},                                  // no list: every interface, whatever HIDID says
        {"", "HID\\VID_AAAA&PID_0001", 1},
        {kEmuId, "*", 1},                             // "*": the list decides
        {"HID\\VID_AAAA&PID_0001", "*", 0},
        {"HID\\VID_AAAA&PID_0001", "hid\\vid_1209&pid_0001", 1},  // a specific ID overrides the list
        {kEmuId, "HID\\VID_AAAA&PID_0001", 0},
        {kEmuId, "", 0},                              // empty is not "*" here
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list + " / " + c.hidid);
        std::ofstream(configIni) << "[IncludeHIDDeviceList]\nid1=" << c.list << "\n";
        TuiHIDData& h = makeHid();
        h.HidFindAndReadDevice(kVendorCollection, c.hidid);
        EXPECT_EQ(h.readerCount(), c.readers);
        h.HidStopRead();
    }
}

TEST_F(HidNode, BurstListsOnceAndARemovalFailsTheRest) {
    startMouse();
    auto counting = std::make_shared<test::CountingTransport>(std::make_shared<EmuTransport>(emuFolder));
    TuiHIDData& h = makeHid(nullptr, counting);
    auto p = param(test::padded({2, 6, 1}, 16), 16);
    {
        TuiHIDData::Burst burst(h);
        EXPECT_TRUE(h.IsDeviceExist(*p));
        for (int i = 0; i < 5; ++i) EXPECT_EQ(h.HidFindAndSetFeatureReport(*p), 0u);
        EXPECT_EQ(counting->enumerations, 1);
        EXPECT_EQ(counting->opens, 1);
        servers.clear();  // unplugged in the middle
        EXPECT_NE(h.HidFindAndSetFeatureReport(*p), 0u);
        EXPECT_NE(h.HidFindAndSetFeatureReport(*p), 0u);
    }
    // Without a burst every call lists the devices afresh.
    EXPECT_FALSE(h.IsDeviceExist(*p));
    EXPECT_FALSE(h.IsDeviceExist(*p));
    EXPECT_EQ(counting->enumerations, 3);
}

// A socket in the emulator folder that takes connections but answers nothing, as an emulator
// that was stopped or hangs.
class SilentEmulator {
public:
    explicit SilentEmulator(const std::filesystem::path& path, int backlog = 16) {
        fd_ = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strcpy(addr.sun_path, path.c_str());
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd_, backlog) != 0)
            throw std::runtime_error("cannot listen");
        // Connections nobody takes, as many as its queue holds: a stopped emulator that was
        // asked by many programs.
        for (;;) {
            const int c = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            if (backlog > 1 || ::connect(c, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
                ::close(c);
                break;
            }
            waiting_.push_back(c);
        }
    }
    ~SilentEmulator() {
        for (int c : waiting_) ::close(c);
        for (int c : accepted_) ::close(c);
        ::close(fd_);
    }
    // Takes the connections waiting so far; returns how many there were.
    int acceptWaiting() {
        int n = 0;
        for (;;) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 0) <= 0) return n;
            accepted_.push_back(::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC));
            ++n;
        }
    }
    // Answers the request of every accepted connection as the emulated mouse does.
    void answer() {
        for (int c : accepted_) {
            std::uint8_t req[16];
            if (::recv(c, req, sizeof req, MSG_DONTWAIT) <= 0 || req[0] != emuwire::kInfo) continue;
            std::vector<std::uint8_t> reply{emuwire::kInfo + 0x20, req[1], req[2], req[3], req[4], 0x09, 0x12, 0x02, 0x00, 0x00};
            const auto d = EmuMouse::reportDescriptor();
            reply.insert(reply.end(), d.begin(), d.end());
            ::send(c, reply.data(), reply.size(), MSG_NOSIGNAL);
        }
    }

private:
    int fd_ = -1;
    std::vector<int> accepted_;
    std::vector<int> waiting_;
};

TEST_F(HidNode, EmulatorThatDoesNotAnswerIsAskedOnceAndNotWaitedFor) {
    EmuServer& mouse = startMouse();
    SilentEmulator silent(emuFolder / "silent.sock");
    EmuTransport t(emuFolder);
    const auto start = std::chrono::steady_clock::now();
    std::vector<HidInterfaceInfo> found = t.enumerate();
    found = t.enumerate();
    // A reply timeout of seconds would show here; the listing does not wait for it.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].path, mouse.socketPath().string());
    EXPECT_EQ(silent.acceptWaiting(), 1);  // asked once, not on every listing
    // Once it answers, the next listing has it, without asking again.
    silent.answer();
    found = t.enumerate();
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[1].path, (emuFolder / "silent.sock").string());
    EXPECT_EQ(found[1].hardwareIds.front(), "HID\\VID_1209&PID_0002&MI_00");
    EXPECT_EQ(silent.acceptWaiting(), 0);
}

TEST_F(HidNode, EmulatorWhoseQueueIsFullIsPassedOver) {
    startMouse();
    SilentEmulator full(emuFolder / "full.sock", 0);
    EmuTransport t(emuFolder);
    // A connect that waited for room would never return here.
    EXPECT_EQ(t.enumerate().size(), 1u);
    int error = 0;
    EXPECT_EQ(t.open((emuFolder / "full.sock").string(), error), nullptr);
    EXPECT_EQ(error, EAGAIN);
}

TEST_F(HidNode, EmulatorsOfAnotherUserAreNotTrusted) {
    startMouse();
    // As seen by another user, the folder and the emulator are not theirs.
    EmuTransport other(emuFolder, ::geteuid() + 1);
    EXPECT_TRUE(other.enumerate().empty());
    int error = 0;
    EXPECT_EQ(other.open(servers[0]->socketPath().string(), error), nullptr);
    EXPECT_EQ(EmuTransport(emuFolder).enumerate().size(), 1u);
    // A folder of ours that others may enter is made private before it is used.
    ::chmod(emuFolder.c_str(), 0777);
    EXPECT_EQ(EmuTransport(emuFolder).enumerate().size(), 1u);
    struct stat st {};
    ::stat(emuFolder.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(HidNode, EmulatorServedByAnotherUserIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to hand the folder to another user id";
    startMouse();
    // The folder belongs to user 4242, but the emulator in it runs as root.
    ::chown(dir.c_str(), 4242, 4242);
    ::chown(emuFolder.c_str(), 4242, 4242);
    EmuTransport t(emuFolder, 4242);
    EXPECT_TRUE(t.enumerate().empty());
    int error = 0;
    EXPECT_EQ(t.open(servers[0]->socketPath().string(), error), nullptr);
    EXPECT_EQ(error, EACCES);
}

TEST_F(HidNode, EmulatorFolderIsCheckedWhenCreated) {
    // The default folder lies in XDG_RUNTIME_DIR (the fixture's folder).
    const std::filesystem::path folder = dir / "orn-hidemu";
    std::filesystem::create_directories(folder);
    ::chmod(folder.c_str(), 0777);
    {
        EmuServer server(EmuServer::Options{});
        EXPECT_EQ(server.socketPath().parent_path(), folder);
    }
    struct stat st {};
    ::stat(folder.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to hand the folder to another user id";
    ::chown(folder.c_str(), 4242, 4242);
    EXPECT_THROW(EmuServer(EmuServer::Options{}), std::runtime_error);
}

}  // namespace
}  // namespace orn
