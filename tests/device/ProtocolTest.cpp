// The command layer against the emulated mouse, checked by the reports it logged and its memory.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "TestSupport.h"
#include "common/device/DeviceProtocol.h"
#include "common/device/EmuTransport.h"

namespace orn {
namespace {

using test::logLine;
using test::padded;
using Bytes = std::vector<Byte>;

// Adds nothing to EmuFixture, so each test gets its own temporary folder, its own emulated mice
// and one report log per mouse (emu0.log for the first).
class Protocol : public test::EmuFixture {};

// Another program's read request lands between each request and its reply, as it did before the
// programs took turns: the mouse then answers the other request.
class InterposingTransport : public HidTransport {
public:
    // Each connection this transport opens sends `request` as a feature report just before every
    // feature read. The mouse's pending reply then answers `request` and not the caller's own
    // command.
    InterposingTransport(std::shared_ptr<HidTransport> inner, std::vector<Byte> request)
        : inner_(std::move(inner)), request_(std::move(request)) {}
    std::vector<HidInterfaceInfo> enumerate() override { return inner_->enumerate(); }
    std::unique_ptr<HidConnection> open(const std::string& path, int& error) override {
        auto c = inner_->open(path, error);
        // Only a successful open is wrapped. On failure the null result and the `error` set by the
        // inner transport pass straight through.
        return c ? std::make_unique<Connection>(std::move(c), request_) : nullptr;
    }

private:
    class Connection : public HidConnection {
    public:
        Connection(std::unique_ptr<HidConnection> c, std::vector<Byte> r) : c_(std::move(c)), r_(std::move(r)) {}
        int setFeature(std::span<const std::uint8_t> report) override { return c_->setFeature(report); }
        // The caller's own command already went out through setFeature above, unchanged. Here r_
        // is sent first, and a failure to send it is returned without reading. Otherwise the reply
        // read now answers r_.
        int getFeature(std::span<std::uint8_t> report) override {
            if (const int e = c_->setFeature(r_)) return e;
            return c_->getFeature(report);
        }
        int writeOutput(std::span<const std::uint8_t> report) override { return c_->writeOutput(report); }
        int pollFd() const override { return c_->pollFd(); }
        ReadResult readInput(std::span<std::uint8_t> buffer) override { return c_->readInput(buffer); }

    private:
        std::unique_ptr<HidConnection> c_;
        std::vector<Byte> r_;
    };
    std::shared_ptr<HidTransport> inner_;
    std::vector<Byte> request_;
};

// Both interposed requests must make ReadDeviceBlock fail with EPROTO: one reads at another
// address (0x03F1), the other at the same address 0x0190 with length 3 instead of 4. Report 2
// carries command 0x03 with the address low byte first, then the length, so 0x90,0x01,0x03 is 3
// bytes at 0x0190.
TEST_F(Protocol, AReplyToAnotherRequestIsNeverTakenForIt) {
    startMouse();
    const Bytes other = {0xA1, 0xA2, 0xA3, 0xA4};
    // Known bytes are stored at 0x03F1 so that the interposed read there gets a real answer with
    // data in it.
    ASSERT_EQ(WriteDeviceBlock(makeHid(), other, 0x03F1), 0u);
    // Read 4 bytes at 0x0190, with a read of 4 bytes at 0x03F1 in between; and one of 3 bytes at
    // 0x0190 (same address, another length).
    for (const Bytes& request : {Bytes{0x02, 0x03, 0xF1, 0x03, 0x04, 0x00, 0xFA, 0xFA},
                                 Bytes{0x02, 0x03, 0x90, 0x01, 0x03, 0x00, 0xFA, 0xFA}}) {
        // makeHid replaces the fixture's hid, so each pass uses a fresh TuiHIDData over the
        // interposing transport.
        TuiHIDData& h = makeHid(nullptr, std::make_shared<InterposingTransport>(std::make_shared<EmuTransport>(emuFolder),
                                                                               padded(request, 16)));
        // 0x55 fills the buffer so that any byte copied into it shows up in the comparison below.
        Bytes held(4, 0x55);
        EXPECT_EQ(ReadDeviceBlock(h, held, 0x0190), static_cast<Cardinal>(EPROTO));
        EXPECT_EQ(held, Bytes(4, 0x55)) << "the other request's bytes were taken";
    }
}

// Each call sends exactly one 16-byte SET report and no GET, in call order. Command 0x02 writes;
// its address comes low byte first, as in 0x43,0x00 for kActiveProfile.
TEST_F(Protocol, ActiveProfileLightLiftAndCommands) {
    startMouse();
    TuiHIDData& h = makeHid();
    EXPECT_EQ(WriteDeviceByte(h, 3, devmem::kActiveProfile), 0u);
    // The emulator keeps five light bytes. The values 255,0,0 arrive as 0x00,0xFF,0xFF, then 3 and
    // 1 follow, and the sixth value 9 appears nowhere in the report.
    EXPECT_EQ(SetDeviceLED(h, {255, 0, 0, 3, 1, 9}), 0u);
    EXPECT_EQ(SetDeviceSensorLift(h, 2), 0u);
    EXPECT_EQ(SendProfileCommand(h, 1, 3), 0u);
    EXPECT_EQ(SendUpdateStateCommand(h, 0), 0u);
    EXPECT_EQ(test::readLines(logOf(0)),
              (std::vector<std::string>{
                  logLine("SET", padded({0x02, 0x02, 0x43, 0x00, 0x01, 0x00, 0xFA, 0xFA, 0x03}, 16)),
                  logLine("SET", padded({0x02, 0x04, 0x00, 0xFF, 0xFF, 0x03, 0x01, 0x00}, 16)),
                  logLine("SET", padded({0x02, 0x05, 0x02}, 16)),
                  logLine("SET", padded({0x02, 0x01, 0x01, 0x03}, 16)),
                  logLine("SET", padded({0x02, 0x06, 0x00}, 16)),
              }));
    // The mouse's state is checked after all five commands. Both the memory byte at 0x43 and the
    // active profile hold 3.
    servers[0]->withMouse([](EmuMouse& m) {
        EXPECT_EQ(m.memory()[0x43], 3);
        EXPECT_EQ(m.activeProfile(), 3);
        EXPECT_EQ(m.light(), (std::array<Byte, 5>{0x00, 0xFF, 0xFF, 3, 1}));
        EXPECT_EQ(m.sensorLift(), 2);
        return 0;
    });
}

// ReadActiveCPIIndex makes two reads. It reads one byte at 0x0043 for the active profile, then
// that profile's 42-byte CPI block, and takes the block's second byte (the current level) as the
// index.
TEST_F(Protocol, ReadActiveCPIIndex) {
    EmuServer& m = startMouse();
    TuiHIDData& h = makeHid();
    int index = 7;
    // The transport of `none` looks in a folder where no emulator runs, so opening fails and the
    // read returns a nonzero code.
    TuiHIDData none(TuiHIDData::Options{std::make_shared<EmuTransport>(dir / "none"), configIni, nullptr});
    EXPECT_NE(ReadActiveCPIIndex(none, index), 0u);
    EXPECT_EQ(index, 7);  // unchanged on failure

    // The profile is switched inside the emulator directly, so no report for it reaches the log.
    m.withMouse([](EmuMouse& mouse) { return mouse.switchProfile(2); });
    const Bytes cpi = {5, 3};
    // This writes level count 5 and current level 3 at the start of profile 2's CPI block, which
    // the read below shows to be 0x024F.
    ASSERT_EQ(WriteDeviceBlock(h, cpi, devmem::cpiBlock(2)), 0u);
    EXPECT_EQ(ReadActiveCPIIndex(h, index), 0u);
    EXPECT_EQ(index, 3);
    const auto lines = test::readLines(logOf(0));
    // The five lines are the block write, then a SET/GET pair for the active profile and a SET/GET
    // pair for the CPI block.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[1], logLine("SET", padded({0x02, 0x03, 0x43, 0x00, 0x01, 0x00, 0xFA, 0xFA}, 16)));
    // The answer echoes the read command and carries the byte from byte 8.
    EXPECT_EQ(lines[2], logLine("GET", padded({0x02, 0x03, 0x43, 0x00, 0x01, 0x00, 0xFA, 0xFA, 0x02}, 16)));
    // 0x2A = 42 bytes are read at 0x024F. The reply comes back as report 3, and substr(0, 33)
    // covers "GET" plus ten bytes, up to the level count 5 and the current level 3 that becomes
    // the index.
    EXPECT_EQ(lines[3], logLine("SET", padded({0x02, 0x03, 0x4F, 0x02, 0x2A, 0x00, 0xFA, 0xFA}, 16)));
    EXPECT_EQ(lines[4].substr(0, 33), "GET 03 03 4F 02 2A 00 FA FA 05 03");
}

TEST_F(Protocol, WriteProfileToDeviceSendsButtonsLedAndCpi) {
    startMouse();
    TuiHIDData& h = makeHid();
    auto p = std::make_unique<TMouseProfileInfo>();
    std::memset(p.get(), 0, sizeof *p);
    p->ConfigInfo.ButtonFuncInfo[0].DeviceFunctionCode = 1;
    p->ConfigInfo.ButtonFuncInfo[4].DeviceFunctionCode = 5;  // Forward on button 5
    p->ConfigInfo.ButtonFuncInfo[5].DeviceFunctionCode = 4;  // Backward on button 6
    p->ConfigInfo.LEDConfig = {255, 0, 0, 3, 1, 0};
    p->ConfigInfo.CPILevel = 5;
    p->ConfigInfo.CPIState[0] = {800, 1600, 1, {}};
    // Through DevicePacing the test counts the pump calls and records each requested sleep instead
    // of waiting for it.
    int pumps = 0;
    std::vector<std::chrono::milliseconds> sleeps;
    EXPECT_TRUE(WriteProfileToDevice(h, *p, 1, DevicePacing{[&] { ++pumps; }, [&](auto d) { sleeps.push_back(d); }})
                    .empty());
    EXPECT_EQ(pumps, 4);
    EXPECT_EQ(sleeps, (std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(100)}));

    const auto lines = test::readLines(logOf(0));
    ASSERT_EQ(lines.size(), 3u);
    // The button block is written to 0x0190 in report 4 with length 0x0141 = 321 bytes. The
    // leading 10 at offset 8 is followed by four bytes per slot, and slot 0 carries code 1.
    Bytes buttons = {0x04, 0x02, 0x90, 0x01, 0x41, 0x00, 0xFA, 0xFA, 10, 1, 0, 0, 0};
    buttons.resize(8 + 1 + 4 * 4, 0);
    buttons.insert(buttons.end(), {4, 0, 0, 0, 5, 0, 0, 0});  // slots 4 and 5 swapped
    // Slots 6 to 8 stay zero. Slot 9 then starts at 8 + 1 + 4 × 9 = 45 and holds 13, although the
    // profile sets neither that value nor the leading 10.
    buttons.resize(8 + 1 + 4 * 9, 0);
    buttons.insert(buttons.end(), {13, 0, 0, 0});
    EXPECT_EQ(lines[0], logLine("SET", padded(buttons, 1024)));
    // The LED block goes to 0x01F1 with 6 bytes. LEDConfig {255,0,0,3,1,0} arrives as 00 FF FF 03
    // 01 00, in the same order SetDeviceLED uses.
    EXPECT_EQ(lines[1], logLine("SET", padded({0x02, 0x02, 0xF1, 0x01, 0x06, 0x00, 0xFA, 0xFA, 0x00, 0xFF, 0xFF, 3, 1, 0}, 16)));
    // The CPI block goes in report 3 to 0x014F, and only its first 15 bytes are compared (3 + 3 ×
    // 15 characters). These are level count 5, current level 0, level 0 enabled, X 800 / 50 = 16 =
    // 0x10,0x00 and Y 1600 / 50 = 32 = 0x20,0x00.
    EXPECT_EQ(lines[2].substr(0, 3 + 3 * 15),
              logLine("SET", {0x03, 0x02, 0x4F, 0x01, 0x2A, 0x00, 0xFA, 0xFA, 5, 0, 1, 0x10, 0x00, 0x20, 0x00}));
    servers[0]->withMouse([](EmuMouse& m) {
        EXPECT_EQ(m.memory()[0x190], 10);
        EXPECT_EQ(m.memory()[0x190 + 1 + 4 * 9], 13);
        EXPECT_EQ(m.memory()[0x1F1], 0x00);
        EXPECT_EQ(m.memory()[0x1F2], 0xFF);
        // Offset 3 of the CPI block is level 0's X low byte, after the count, the current level
        // and the enabled byte.
        EXPECT_EQ(m.memory()[0x14F + 3], 0x10);
        return 0;
    });
}

// Only one 64-byte report 3 is expected in the log, and half the pumps of a full profile write.
// The button code set in the profile must not reach the mouse.
TEST_F(Protocol, WriteCPIBlockToDeviceWritesOnlyTheCpiBlock) {
    startMouse();
    TuiHIDData& h = makeHid();
    auto p = std::make_unique<TMouseProfileInfo>();
    std::memset(p.get(), 0, sizeof *p);
    p->ConfigInfo.CPILevel = 3;
    p->ConfigInfo.CurrentCPIIndex = 2;
    p->ConfigInfo.CPIState[0] = {400, 450, 1, {}};
    p->ConfigInfo.CPIState[2] = {16400, 16399, 1, {}};
    p->ConfigInfo.ButtonFuncInfo[0].DeviceFunctionCode = 1;  // not sent
    int pumps = 0;
    std::vector<std::chrono::milliseconds> sleeps;
    EXPECT_TRUE(WriteCPIBlockToDevice(h, *p, 4, DevicePacing{[&] { ++pumps; }, [&](auto d) { sleeps.push_back(d); }}).empty());
    EXPECT_EQ(pumps, 2);
    EXPECT_EQ(sleeps, (std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(100)}));
    // 42 bytes at 0x044F in report 3: level count, current level, then five 8-byte levels:
    // enabled, X / 50 and Y / 50 little-endian, the level's fixed bytes.
    const Bytes cpi = {3,    2,                                            //
                       1,    8,    0, 9,    0, 1, 1, 0,                    // 400 / 450
                       0,    0,    0, 0,    0, 0, 1, 0,                    //
                       1,    0x48, 1, 0x47, 1, 0, 0, 1,                    // 16400 / 16399
                       0,    0,    0, 0,    0, 1, 0, 1,                    //
                       0,    0,    0, 0,    0, 1, 0, 0};
    // 0x2A = 42 = 2 + 5 × 8. X and Y are divided by 50 with the remainder dropped: 400 → 8, 450 →
    // 9, 16400 → 328 = 0x0148 and 16399 → 327 = 0x0147, each stored low byte first. The level
    // count 3 and current index 2 lead the block.
    Bytes report = {0x03, 0x02, 0x4F, 0x04, 0x2A, 0x00, 0xFA, 0xFA};
    report.insert(report.end(), cpi.begin(), cpi.end());
    EXPECT_EQ(test::readLines(logOf(0)), std::vector<std::string>{logLine("SET", padded(report, 64))});
    servers[0]->withMouse([&](EmuMouse& m) {
        EXPECT_EQ(Bytes(m.memory().begin() + 0x44F, m.memory().begin() + 0x44F + 42), cpi);
        EXPECT_EQ(m.memory()[0x490], 0);  // the button block stays untouched
        return 0;
    });
}

}  // namespace
}  // namespace orn
