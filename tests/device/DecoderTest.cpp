// The decoders against hand-written block bytes, onto a zeroed record (nothing to keep) and onto
// a stored record whose own values must stand where they encode to the same bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "common/device/DeviceDecoders.h"
#include "common/records/FunctionCatalogue.h"

namespace orn {
namespace {

using Bytes = std::vector<Byte>;

// A heap record with every byte zeroed, so no stored CPI, rate or button value can stand against a
// decoded one.
std::unique_ptr<TMOUSECONFIGINFO> zeroConfig() {
    auto c = std::make_unique<TMOUSECONFIGINFO>();
    std::memset(c.get(), 0, sizeof *c);
    return c;
}

TEST(Decoders, CPIBlock) {
    // Byte 0 is the level count and byte 1 the current index. Then come five 8-byte entries: an
    // enabled flag, little-endian X and Y in steps of 50 (0x0148 = 328, times 50 = 16400), and
    // three bytes that reach no field checked here.
    const Bytes block = {
        5, 1,
        1, 0x10, 0x00, 0x20, 0x00, 1, 1, 0,   // 16, 32 -> 800 x 1600
        1, 0x14, 0x00, 0x14, 0x00, 0, 1, 0,   // 20 -> 1000
        0, 0x00, 0x00, 0x00, 0x00, 0, 0, 1,
        0, 0x00, 0x00, 0x00, 0x00, 1, 0, 1,
        0, 0x48, 0x01, 0xF1, 0x00, 1, 0, 0};  // 328 -> 16400, 241 -> 12050
    auto c = zeroConfig();
    c->CPIState[1].X = 1020;  // 1020 / 50 = 20: the stored value stands
    c->CPIState[1].Y = 1050;  // 21: replaced
    DecodeCPIBlock(std::span<const Byte, kCPIBlockSize>(block.data(), kCPIBlockSize), *c);
    EXPECT_EQ(c->CPILevel, 5);
    EXPECT_EQ(c->CurrentCPIIndex, 1);
    // Entry 1 keeps its stored X of 1020 but takes 1000 for Y. Entries 2 and 3 stay zero and
    // disabled although their trailing bytes are set.
    const TCPISTATE want[5] = {{800, 1600, 1, {}}, {1020, 1000, 1, {}}, {0, 0, 0, {}}, {0, 0, 0, {}}, {16400, 12050, 0, {}}};
    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(c->CPIState[k].X, want[k].X);
        EXPECT_EQ(c->CPIState[k].Y, want[k].Y);
        EXPECT_EQ(c->CPIState[k].Enabled, want[k].Enabled);
    }
}

TEST(Decoders, LEDBlockAndReportRate) {
    TLEDCONFIG led{};
    // The colour bytes do not pass through as sent: 0x00, 0xFF, 0x81 come out as R 255, G 0, B
    // 0x7E. The last three bytes land unchanged in brightness, breath speed and breath seconds.
    const LEDBlock block = {0x00, 0xFF, 0x81, 3, 1, 7};
    DecodeLEDBlock(block, led);
    EXPECT_EQ(Bytes({led.R, led.G, led.B, led.BRIGHT_LEVEL, led.BREATH_SPEED, led.BREATH_SECOND}),
              Bytes({255, 0, 0x7E, 3, 1, 7}));

    auto c = zeroConfig();
    // Codes 1, 2, 4 and 8 give 1000, 500, 250 and 125 unless the stored rate already encodes to
    // the same code, as 300 does to 8. Unknown codes 3 and 0 return false and leave the stored
    // rate.
    const struct {
        Byte code;
        Word stored, want;
        bool known;
    } rates[] = {{1, 125, 1000, true}, {2, 0, 500, true}, {4, 0, 250, true}, {8, 500, 125, true},
                 {8, 300, 300, true},  // an odd stored rate travels as 8 and stands
                 {3, 250, 250, false}, {0, 1000, 1000, false}};
    for (const auto& r : rates) {
        c->ReportRate = r.stored;
        EXPECT_EQ(DecodeReportRate(r.code, *c), r.known) << int(r.code);
        EXPECT_EQ(c->ReportRate, r.want) << int(r.code);
    }
}

// One wire record, the catalogue row it must select, and an optional check of parameter fields,
// left nullptr when row, type and code say all.
struct RecordCase {
    const char* what;
    ButtonRecord bytes;
    CatalogueIndex row;
    void (*check)(const TBUTTONFUNCINFO&);
};

// Byte 0 is the function code and bytes 1-3 its parameters. Consumer usages are little-endian
// (0x27, 0x02 gives 0x0227). Key bytes are HID usages turned into key values (0x17 gives 'T').
// Modifier bits are remapped (0x01 gives 2, 0x03 gives 2|4, 0x0C gives 1|8). A macro's byte 1
// holds its slot plus 0x80 for looping while held, and bytes 2-3 its image length: 15 bytes are
// four 3-byte actions and the end record.
const RecordCase kRecords[] = {
    {"click on button 3", {1, 1, 0, 0}, kCatClick, [](const TBUTTONFUNCINFO& b) { EXPECT_EQ(b.ClickOption, 1); }},
    {"right click", {2, 0, 0, 0}, kCatRightClick, nullptr},
    {"backward", {4, 0, 0, 0}, kCatBackward, nullptr},
    {"forward", {5, 0, 0, 0}, kCatForward, nullptr},
    {"DPI -", {9, 0, 0, 0}, kCatDPIMinus, nullptr},
    {"profile switch", {13, 0, 0, 0}, kCatProfileSwitch, nullptr},
    {"disable", {14, 0, 0, 0}, kCatDisable, nullptr},
    {"refresh", {14, 0, 0x27, 0x02}, kCatRefresh,
     [](const TBUTTONFUNCINFO& b) { EXPECT_EQ(b.ConsumerUsageLo | b.ConsumerUsageHi << 8, 0x0227); }},
    {"play/pause", {14, 0, 0xCD, 0x00}, kCatPlayPause, [](const TBUTTONFUNCINFO& b) { EXPECT_EQ(b.ConsumerUsageLo, 0xCD); }},
    {"copy is the Basic shortcut", {15, 0x01, 0x06, 0x00}, kCatCopy,
     [](const TBUTTONFUNCINFO& b) {
         EXPECT_EQ(b.ComboKeyInfo.nModifier, 2);
         EXPECT_EQ(b.ComboKeyInfo.nKeyValue1, 'C');
         EXPECT_EQ(b.ComboKeyInfo.nKeyValue2, 0);
     }},
    {"Win+D is the Advanced shortcut", {15, 0x08, 0x07, 0x00}, kCatShowDesktop, nullptr},
    {"Ctrl+Shift+T then F5", {15, 0x03, 0x17, 0x3E}, kCatComboKey,
     [](const TBUTTONFUNCINFO& b) {
         EXPECT_EQ(b.ComboKeyInfo.nModifier, 2 | 4);
         EXPECT_EQ(b.ComboKeyInfo.nKeyValue1, 'T');
         EXPECT_EQ(b.ComboKeyInfo.nKeyValue2, 0x74);  // VK_F5
     }},
    {"Alt+Win", {15, 0x0C, 0x00, 0x00}, kCatComboKey, [](const TBUTTONFUNCINFO& b) { EXPECT_EQ(b.ComboKeyInfo.nModifier, 1 | 8); }},
    {"single key A", {16, 0, 0x04, 0}, kCatSingleKey, [](const TBUTTONFUNCINFO& b) { EXPECT_EQ(b.SingleKeyInfo.nKeyValue1, 'A'); }},
    {"macro slot 2, looped while held, 4 actions", {17, 0x82, 15, 0}, kCatMacro,
     [](const TBUTTONFUNCINFO& b) {
         EXPECT_EQ(b.MacroKeyInfo.nMacroIndex, 2);
         EXPECT_EQ(b.MacroKeyInfo.nLoopRunWhenPressed, 1);
         EXPECT_EQ(b.MacroKeyInfo.MacroListCount, 4);
         EXPECT_EQ(b.MenuItemId, 1104);
     }},
    {"empty macro in slot 29", {17, 29, 0, 0}, kCatMacro, [](const TBUTTONFUNCINFO& b) { EXPECT_EQ(b.MacroKeyInfo.MacroListCount, 0); }},
    {"microphone on button 4", {19, 0x08, 0, 0}, kCatMuteMicrophone,
     [](const TBUTTONFUNCINFO& b) { EXPECT_EQ(Bytes(b.ButtonMask, b.ButtonMask + 3), Bytes({8, 0, 0})); }},
    {"fire key: left button 3 times, 20 ms", {25, 129, 3, 20}, kCatFireKey,
     [](const TBUTTONFUNCINFO& b) {
         EXPECT_EQ(b.AdvFireKeyInfo.KeyCode, 129);
         EXPECT_EQ(b.AdvFireKeyInfo.nLoopCount, 3);
         EXPECT_EQ(b.AdvFireKeyInfo.DelyValue, 20);
     }},
    {"fire key: key B", {25, 0x05, 1, 1}, kCatFireKey, [](const TBUTTONFUNCINFO& b) { EXPECT_EQ(b.AdvFireKeyInfo.KeyValue.nKeyValue1, 'B'); }},
};

// Each record is decoded onto an empty button whose ButtonIndex must survive, then encoded again.
// Matching bytes show decoder and encoder agree on every listed function.
TEST(Decoders, ButtonRecordsOntoAnEmptyButton) {
    for (const RecordCase& c : kRecords) {
        SCOPED_TRACE(c.what);
        TBUTTONFUNCINFO b{};
        b.ButtonIndex = 6;
        DecodeButtonRecord(c.bytes, b);
        EXPECT_EQ(b.FunctionIndex, c.row);
        EXPECT_EQ(b.FunctionType, CatalogueRow(c.row)->FunctionType);
        EXPECT_EQ(b.DeviceFunctionCode, c.bytes[0]);
        EXPECT_EQ(b.ButtonIndex, 6);
        if (c.check) c.check(b);
        // What was decoded sends the same bytes.
        EXPECT_EQ(EncodeButtonRecord(b, "decoded"), c.bytes);
    }
    // Codes no menu entry produces keep their parameter.
    TBUTTONFUNCINFO odd{};
    DecodeButtonRecord(ButtonRecord{18, 0, 0, 0x33}, odd);
    EXPECT_EQ(odd.DeviceFunctionCode, 18);
    EXPECT_EQ(odd.Code18Param, 0x33);
    // A macro length no encoder sends stays within the 59 actions of an image.
    TBUTTONFUNCINFO garbled{};
    DecodeButtonRecord(ButtonRecord{17, 1, 0xFF, 0xFF}, garbled);
    EXPECT_EQ(garbled.MacroKeyInfo.MacroListCount, 59);
    // A length of 2 bytes cannot hold even the 3-byte end record, so the count drops to 0. Reusing
    // garbled also shows the earlier 59 is replaced, not kept.
    DecodeButtonRecord(ButtonRecord{17, 1, 2, 0}, garbled);
    EXPECT_EQ(garbled.MacroKeyInfo.MacroListCount, 0);
}

// Decoding onto a record that already encodes to the same four bytes leaves it byte for byte
// unchanged, including MacroName, which four bytes cannot carry.
TEST(Decoders, AStoredButtonThatSendsTheSameBytesStands) {
    TBUTTONFUNCINFO stored{};
    SetCatalogueRow(stored, kCatComboKey);
    stored.ComboKeyInfo = {0x0D, 1, 0, 0, 2};  // Ctrl + the keypad's Enter (extended flag)
    // Ten bytes are the five UTF-16 units of "kept", terminator included.
    std::memcpy(stored.MacroName, u"kept", 10);
    const ButtonRecord sent = EncodeButtonRecord(stored, "stored");
    TBUTTONFUNCINFO b = stored;
    DecodeButtonRecord(sent, b);
    EXPECT_EQ(std::memcmp(&b, &stored, sizeof b), 0);
    // Another function replaces it, with its own catalogue row.
    DecodeButtonRecord(ButtonRecord{3, 0, 0, 0}, b);
    // A different function code replaces the whole record: the row becomes the middle button's and
    // the kept name is cleared.
    EXPECT_EQ(b.FunctionIndex, kCatMiddleButton);
    EXPECT_EQ(b.MacroName[0], 0);
}

// Byte 0 is the slot count, followed by ten 4-byte records from offset 1. Entry 9 and ButtonCount
// are preset to see what the decoder overwrites.
TEST(Decoders, ButtonBlockUndoesTheReorder) {
    Bytes block(kButtonBlockSize, 0);
    block[0] = 10;
    const Byte slots[10][4] = {{1, 0, 0, 0}, {2, 0, 0, 0}, {3, 0, 0, 0}, {16, 0, 0x04, 0}, {5, 0, 0, 0},
                               {4, 0, 0, 0}, {8, 0, 0, 0}, {10, 0, 0, 0}, {9, 0, 0, 0}, {13, 0, 0, 0}};
    // Slot s starts at byte 1 + 4s, so slot 9 takes bytes 37 to 40, and every later byte stays
    // zero.
    for (int s = 0; s < 10; ++s) std::memcpy(block.data() + 1 + 4 * s, slots[s], 4);
    auto c = zeroConfig();
    c->ButtonFuncInfo[9].DeviceFunctionCode = 2;  // forced on the wire, not held: stays
    c->ButtonCount = 9;
    DecodeButtonBlock(std::span<const Byte, kButtonBlockSize>(block.data(), kButtonBlockSize), *c);
    // Device slots 4/5 and 7/8 hold profile entries 5/4 and 8/7.
    const int want[10] = {1, 2, 3, 16, 4, 5, 8, 9, 10, 2};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(c->ButtonFuncInfo[i].DeviceFunctionCode, want[i]) << i;
    // The block's count byte of 10 does not replace the stored ButtonCount of 9.
    EXPECT_EQ(c->ButtonCount, 9);
}

TEST(Decoders, MacroImages) {
    // Key A down (HID 4), 10 ms, key A up, mouse button 1 down, end: 2 runs.
    const Bytes image = {0x84, 0x04, 0, 6, 10, 0, 0x04, 0x04, 0, 0x81, 1, 0, 7, 2, 0};
    TMACROKEYINFO m{};
    ASSERT_TRUE(DecodeMacroImage(image, false, m));
    EXPECT_EQ(m.MacroListCount, 4);
    EXPECT_EQ(m.nLoopCount, 2);
    EXPECT_EQ(m.nLoopRunWhenPressed, 0);
    const TMACROKEY want[4] = {{kActionKey, 1, {{'A', 0}}}, {kActionDelay, 0, {{10, 0}}}, {kActionKey, 0, {{'A', 0}}},
                               {kActionMouseButton, 1, {{1, 0}}}};
    for (int a = 0; a < 4; ++a) {
        SCOPED_TRACE(a);
        EXPECT_EQ(m.MacroList[a].nKeyType, want[a].nKeyType);
        EXPECT_EQ(m.MacroList[a].nKeyState, want[a].nKeyState);
        EXPECT_EQ(m.MacroList[a].VALUE1, want[a].VALUE1);
        EXPECT_EQ(m.MacroList[a].VALUE2, want[a].VALUE2);
    }

    // Repeats while held: the end record carries no count, the stored one stands.
    TMACROKEYINFO held{};
    held.nLoopCount = 9;
    ASSERT_TRUE(DecodeMacroImage(Bytes{7, 0, 0}, true, held));
    EXPECT_EQ(held.MacroListCount, 0);
    EXPECT_EQ(held.nLoopCount, 9);
    EXPECT_EQ(held.nLoopRunWhenPressed, 1);

    // No end record within 60 records: refused, nothing changed.
    TMACROKEYINFO bad{};
    bad.MacroListCount = 3;
    // Every record of this image is a mouse button press, 0x81, so the end record never appears.
    EXPECT_FALSE(DecodeMacroImage(Bytes(kMacroImageSize, 0x81), false, bad));
    EXPECT_EQ(bad.MacroListCount, 3);
}

}  // namespace
}  // namespace orn
