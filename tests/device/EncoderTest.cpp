/*
 * Checks the encoders that turn a mouse profile and its macro list into the byte blocks sent to
 * the device, and the helpers that frame those blocks into command reports. Each test zeroes a
 * profile or macro list, sets a few fields, and compares the encoder's output with a hand-built
 * expectation. Button encoding needs PrepareButtonBlockCopy on a copy first, because that call
 * reorders the button slots in place. Values too large for their field raise DeviceValueError
 * rather than being cut down.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "common/device/DeviceEncoders.h"
#include "common/device/DeviceProtocol.h"
#include "common/records/WideText.h"

namespace orn {
namespace {

using Bytes = std::vector<Byte>;

// Widens a fixed array returned by an encoder to a vector, so EXPECT_EQ can compare it with a
// brace-listed expectation.
template <std::size_t N>
Bytes bytes(const std::array<Byte, N>& a) {
    return Bytes(a.begin(), a.end());
}

// Zeroes the whole profile byte by byte. Every field a test leaves alone then encodes as zero, so
// expected blocks can list zeros for it.
std::unique_ptr<TMouseProfileInfo> zeroProfile() {
    auto p = std::make_unique<TMouseProfileInfo>();
    std::memset(p.get(), 0, sizeof *p);
    return p;
}

void setButton(TMouseProfileInfo& p, int i, int code) { p.ConfigInfo.ButtonFuncInfo[i].DeviceFunctionCode = code; }

TEST(Encoders, CPIBlock) {
    auto p = zeroProfile();
    auto& c = p->ConfigInfo;
    // CPIState entries 2 and 3 stay zero, yet their expected entries still end in nonzero bytes.
    // The last three bytes of each 8-byte entry therefore come from the encoder per slot, not from
    // the profile.
    c.CPILevel = 5;
    c.CurrentCPIIndex = 1;
    c.CPIState[0] = {800, 1600, 1, {}};
    c.CPIState[1] = {1000, 1000, 1, {}};
    // Each resolution is stored divided by 50 and truncated: 12050 / 50 gives 241 (0xF1), and 49 /
    // 50 gives 0, so 49 encodes as zero instead of raising.
    c.CPIState[4] = {12050, 49, 0, {}};
    const Bytes want = {
        5, 1,
        1, 0x10, 0x00, 0x20, 0x00, 1, 1, 0,   // 800 x 1600 -> 16, 32
        1, 0x14, 0x00, 0x14, 0x00, 0, 1, 0,   // 1000 -> 20
        0, 0x00, 0x00, 0x00, 0x00, 0, 0, 1,
        0, 0x00, 0x00, 0x00, 0x00, 1, 0, 1,
        0, 0xF1, 0x00, 0x00, 0x00, 1, 0, 0};  // 12050 / 50 = 241, 49 / 50 = 0
    EXPECT_EQ(bytes(EncodeCPIBlock(*p)), want);
}

TEST(Encoders, ButtonBlockReordersAndForcesProfileSwitch) {
    auto p = zeroProfile();
    auto& b = p->ConfigInfo.ButtonFuncInfo;
    setButton(*p, 0, 1);
    b[0].ClickOption = 0;
    setButton(*p, 1, 2);
    setButton(*p, 2, 3);
    setButton(*p, 3, 14);  // Refresh
    b[3].ConsumerUsageLo = 0x27;
    b[3].ConsumerUsageHi = 0x02;
    setButton(*p, 4, 5);   // button 5 Forward
    setButton(*p, 5, 4);   // button 6 Backward
    setButton(*p, 6, 15);  // Ctrl+C
    b[6].ComboKeyInfo.nModifier = 2;
    b[6].ComboKeyInfo.nKeyValue1 = 'C';
    setButton(*p, 7, 17);  // button 8: macro slot 2 of two actions, looping while pressed
    b[7].MacroKeyInfo.nMacroIndex = 2;
    b[7].MacroKeyInfo.MacroListCount = 2;
    b[7].MacroKeyInfo.nLoopRunWhenPressed = 1;
    setButton(*p, 8, 25);  // button 9: fire key
    b[8].AdvFireKeyInfo = {3, 1, 129, {}};
    // Whatever index 9 holds is replaced, since the block ends with code 13 in slot 9.
    setButton(*p, 9, 19);  // overwritten by Profile Switch
    // The block's first byte is still expected to be 10, whatever this count says.
    p->ConfigInfo.ButtonCount = 7;

    // Preparation edits its argument, so it runs on a separate copy; the later check on p depends
    // on that.
    auto copy = std::make_unique<TMouseProfileInfo>(*p);
    PrepareButtonBlockCopy(*copy);
    // After the count byte, each slot is four bytes: a function code followed by three parameter
    // bytes. The prepared copy swaps indices 4 and 5, and indices 7 and 8. The fire key's {3, 1,
    // 129} comes out as 129, 3, 1. The macro's 0x82 is index 2 with bit 7 set, as expected here
    // where nLoopRunWhenPressed is 1.
    Bytes want = {10,
                  1, 0, 0, 0,
                  2, 0, 0, 0,
                  3, 0, 0, 0,
                  14, 0, 0x27, 0x02,
                  4, 0, 0, 0,          // slot 4 holds button 6
                  5, 0, 0, 0,          // slot 5 holds button 5
                  15, 0x01, 0x06, 0,   // Ctrl -> HID 0x01, C -> usage 0x06
                  25, 129, 3, 1,       // slot 7 holds button 9
                  17, 0x82, 9, 0,      // slot 8 holds button 8: 3 x (2 + 1) = 9
                  13, 0, 0, 0};        // slot 9: Profile Switch
    // The expected bytes stop after slot 9; the encoder fills the rest of the fixed-size block
    // with zeros.
    want.resize(kButtonBlockSize, 0);
    EXPECT_EQ(bytes(EncodeButtonBlock(*copy)), want);
    EXPECT_EQ(p->ConfigInfo.ButtonCount, 7);  // the stored profile is not touched

    // A button on an empty macro carries length 0.
    copy->ConfigInfo.ButtonFuncInfo[8].MacroKeyInfo.MacroListCount = 0;
    const ButtonBlock empty = EncodeButtonBlock(*copy);
    // Offset 1 + 4 * 8 + 2 skips the count byte and eight slots, landing on the two length bytes
    // of slot 8, which holds button 8's macro after preparation.
    EXPECT_EQ(empty[1 + 4 * 8 + 2], 0);
    EXPECT_EQ(empty[1 + 4 * 8 + 3], 0);
}

TEST(Encoders, LEDBlockAndReportRate) {
    // The first three inputs, one 255 and two zeros, come out as one zero and two 255s, so they
    // are not copied as given; the last three pass through unchanged.
    EXPECT_EQ(bytes(EncodeLEDBlock({255, 0, 0, 3, 1, 7})), (Bytes{0x00, 0xFF, 0xFF, 3, 1, 7}));
    auto p = zeroProfile();
    // Rates of 1000, 500, 250 and 125 map to 1000 / rate; a rate of 0 falls back to the code of
    // 125.
    const std::pair<Word, Byte> rates[] = {{1000, 1}, {500, 2}, {250, 4}, {125, 8}, {0, 8}};
    for (auto [rate, code] : rates) {
        p->ConfigInfo.ReportRate = rate;
        EXPECT_EQ(ReportRateCode(*p), code) << rate;
    }
    EXPECT_EQ(devmem::reportRate(3), 0x004B);
}

TEST(Encoders, MacroActions) {
    // Each action is three bytes: the type, with bit 7 set for state 1 unless the type is 6, then
    // the two values. Key type 4 turns 'A' into HID usage 0x04, types 1 and 3 pass their values
    // unchanged, and a state other than 0 or 1 yields three zero bytes.
    struct Case {
        Word type, state;
        Byte v1, v2;
        std::array<Byte, 3> want;
    } cases[] = {
        {6, 0, 0x2C, 0x01, {6, 0x2C, 0x01}},        // delay 300 ms
        {6, 1, 0x2C, 0x01, {6, 0x2C, 0x01}},        // a delay never carries the state bit
        {4, 1, 'A', 0, {0x84, 0x04, 0x00}},        // key down: HID usage of A
        {4, 0, 'A', 0, {0x04, 0x04, 0x00}},
        {1, 1, 0x01, 0x00, {0x81, 0x01, 0x00}},
        {3, 0, 0x05, 0xFB, {0x03, 0x05, 0xFB}},
        {4, 2, 'A', 0, {0, 0, 0}},                 // a state other than up or down
    };
    for (const Case& c : cases)
        EXPECT_EQ(EncodeMacroAction(c.type, c.state, c.v1, c.v2), c.want) << c.type << "/" << c.state;
}

// Starts from value-initialized storage, so the fields not passed in are zero.
TMACROKEY action(Word type, Word state, Byte v1, Byte v2) {
    TMACROKEY k{};
    k.nKeyType = type;
    k.nKeyState = state;
    k.VALUE1 = v1;
    k.VALUE2 = v2;
    return k;
}

// The count sets how many slots the encoder considers; slots at or past it encode with length 0.
std::unique_ptr<TMACROKEYINFOLIST> macroList(int count) {
    auto l = std::make_unique<TMACROKEYINFOLIST>();
    std::memset(l.get(), 0, sizeof *l);
    l->nMacroInfoCount = static_cast<Word>(count);
    return l;
}

TEST(Encoders, MacroImages) {
    auto l = macroList(3);
    TMACROKEYINFO& m0 = l->MacroInfos[0];
    m0.MacroListCount = 2;
    m0.MacroList[0] = action(4, 1, 'A', 0);
    m0.MacroList[1] = action(4, 0, 'A', 0);
    // The end record carries this loop count little-endian as 7, 0x02, 0x01 after the two 3-byte
    // actions, for a length of 9.
    m0.nLoopCount = 0x0102;
    l->MacroInfos[1].MacroListCount = 0;
    // An empty macro still gets the 3-byte end record {7, 0, 0}; its loop-while-pressed flag does
    // not appear in the image.
    l->MacroInfos[1].nLoopRunWhenPressed = 1;
    l->MacroInfos[2].MacroListCount = 1;

    const MacroImages all = EncodeMacroImages(*l);
    EXPECT_EQ(all.lengths[0], 9);
    EXPECT_EQ(all.lengths[1], 3);
    // Slot 3 lies past nMacroInfoCount of 3, so it is not encoded.
    EXPECT_EQ(all.lengths[3], 0);
    EXPECT_EQ(Bytes(all.images[0].begin(), all.images[0].begin() + 10),
              (Bytes{0x84, 0x04, 0x00, 0x04, 0x04, 0x00, 7, 0x02, 0x01, 0}));
    EXPECT_EQ(Bytes(all.images[1].begin(), all.images[1].begin() + 3), (Bytes{7, 0, 0}));

    // Only the slots asked for are encoded.
    const MacroImages some = EncodeMacroImages(*l, std::bitset<kMacroSlots>().set(1));
    EXPECT_EQ(some.lengths[0], 0);
    EXPECT_EQ(some.lengths[1], 3);
}

TEST(Encoders, RefuseValuesThatDoNotFit) {
    auto l = macroList(2);
    // 60 actions plus the end record would need 183 bytes; the error must quote the macro's name
    // and state the limit of 59.
    l->MacroInfos[1].MacroListCount = 60;
    utf8ToWide(l->MacroInfos[1].szMacroName, "Rapid reload");
    try {
        EncodeMacroImages(*l);
        FAIL() << "a macro of 60 actions was encoded";
    } catch (const DeviceValueError& e) {
        EXPECT_NE(std::string(e.what()).find("\"Rapid reload\""), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("59"), std::string::npos) << e.what();
    }
    l->MacroInfos[1].MacroListCount = 59;
    EXPECT_EQ(EncodeMacroImages(*l).lengths[1], 180);  // 59 actions and the end record fill the image
    // A list claiming 31 macros is refused as a whole.
    EXPECT_THROW(EncodeMacroImages(*macroList(31)), DeviceValueError);
    // An unused over-long macro does not stop the others.
    l->MacroInfos[1].MacroListCount = 100;
    EXPECT_NO_THROW(EncodeMacroImages(*l, std::bitset<kMacroSlots>().set(0)));

    auto p = zeroProfile();
    // 256 does not fit the block's one-byte level field.
    p->ConfigInfo.CPILevel = 256;
    EXPECT_THROW(EncodeCPIBlock(*p), DeviceValueError);

    // A captureless lambda converts to this function pointer, so each case below encodes a freshly
    // zeroed and prepared profile.
    auto prepared = [](void (*edit)(TMouseProfileInfo&)) {
        auto q = zeroProfile();
        edit(*q);
        PrepareButtonBlockCopy(*q);
        return q;
    };
    // A fire-key loop count of 256 or a click option of 300 overflows its byte, and a 60-action
    // macro exceeds the 59-action limit. The last case shows 255 is still accepted.
    EXPECT_THROW(EncodeButtonBlock(*prepared([](TMouseProfileInfo& q) {
                     setButton(q, 6, 25);
                     q.ConfigInfo.ButtonFuncInfo[6].AdvFireKeyInfo.nLoopCount = 256;
                 })),
                 DeviceValueError);
    EXPECT_THROW(EncodeButtonBlock(*prepared([](TMouseProfileInfo& q) {
                     setButton(q, 0, 1);
                     q.ConfigInfo.ButtonFuncInfo[0].ClickOption = 300;
                 })),
                 DeviceValueError);
    EXPECT_THROW(EncodeButtonBlock(*prepared([](TMouseProfileInfo& q) {
                     setButton(q, 2, 17);
                     q.ConfigInfo.ButtonFuncInfo[2].MacroKeyInfo.MacroListCount = 60;
                 })),
                 DeviceValueError);
    EXPECT_NO_THROW(EncodeButtonBlock(*prepared([](TMouseProfileInfo& q) {
        setButton(q, 6, 25);
        q.ConfigInfo.ButtonFuncInfo[6].AdvFireKeyInfo.nLoopCount = 255;
    })));
}

TEST(Encoders, CommandReports) {
    const Byte three[] = {3};
    // A report starts with 0x02, then the command, the address and the length as little-endian
    // words, two 0xFA bytes and the data, padded with zeros to 16 bytes. A read carries no data.
    EXPECT_EQ(BuildCommandReport(MakeMemoryHeader(kCmdWrite, 0x0043, 1), three),
              (Bytes{0x02, 0x02, 0x43, 0x00, 0x01, 0x00, 0xFA, 0xFA, 0x03, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(BuildCommandReport(MakeMemoryHeader(kCmdRead, 0x0043, 1), {}),
              (Bytes{0x02, 0x03, 0x43, 0x00, 0x01, 0x00, 0xFA, 0xFA, 0, 0, 0, 0, 0, 0, 0, 0}));
    const struct {
        std::size_t n;
        Byte id;
        std::size_t size;
    } choices[] = {{9, 2, 16}, {16, 2, 16}, {17, 3, 64}, {50, 3, 64}, {73, 4, 1024}, {1024, 4, 1024},
                   {1025, 5, 2048}, {2048, 5, 2048}, {2049, 6, 4096}};
    for (const auto& c : choices) {
        EXPECT_EQ(ChooseFeatureReport(c.n).id, c.id) << c.n;
        EXPECT_EQ(ChooseFeatureReport(c.n).size, c.size) << c.n;
    }
    // 1.5 as an IEEE 754 double is 0x3FF8000000000000, written least significant byte first.
    EXPECT_EQ(EncodeDateTime(1.5), (std::array<Byte, 8>{0, 0, 0, 0, 0, 0, 0xF8, 0x3F}));
}

}  // namespace
}  // namespace orn
