/*
 * Checks the wide-text helpers and the field setters against the raw bytes of the records, pinning
 * layout and encoding to the stored format rather than only to C++ field names. bytesOf turns a
 * record into a byte vector so expected offsets can be indexed directly. Text fields hold UTF-16
 * code units in little-endian order. They are cut to their capacity with the NUL kept and without
 * splitting a surrogate pair. Malformed input in either direction becomes U+FFFD.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "common/records/FieldHelpers.h"
#include "common/records/Records.h"
#include "common/records/WideText.h"

using namespace orn;

namespace {
// Copies the whole object representation, padding included, so comparisons see exactly the bytes a
// record holds.
template <class T>
std::vector<std::uint8_t> bytesOf(const T& r) {
    std::vector<std::uint8_t> v(sizeof r);
    std::memcpy(v.data(), &r, sizeof r);
    return v;
}
}  // namespace

TEST(WideField, MacroNameCutsAtFiftyAndKeepsNul) {
    TMACROKEYINFO m{};
    const std::string fifty(50, 'x');
    utf8ToWide(m.szMacroName, fifty);
    EXPECT_EQ(wideToUtf8(m.szMacroName), fifty);
    // Fifty characters fill the text, and element 50 still holds the terminating NUL.
    EXPECT_EQ(m.szMacroName[50], 0);

    // A 51st character is dropped rather than written over the terminator.
    utf8ToWide(m.szMacroName, fifty + "y");
    EXPECT_EQ(wideToUtf8(m.szMacroName), fifty);
}

TEST(WideField, ThirtyCharacterCutLeavesNeighbourUntouched) {
    TBUTTONFUNCINFO b{};
    utf8ToWide(b.MacroName, "keep");
    // Forty characters go into a thirty-unit field. The cut must not spill into MacroName, which
    // still reads "keep".
    utf8ToWide(b.MacroSetName, std::string(40, 's'));
    EXPECT_EQ(wideToUtf8(b.MacroSetName), std::string(30, 's'));
    EXPECT_EQ(wideToUtf8(b.MacroName), "keep");
}

TEST(WideField, Utf8RoundTripAndLittleEndianBytes) {
    TMACROKEYINFO m{};
    utf8ToWide(m.szMacroName, "宏A😀");
    EXPECT_EQ(wideToUtf8(m.szMacroName), "宏A😀");
    // 782 is the byte offset where the test expects szMacroName to start inside TMACROKEYINFO.
    const auto* p = reinterpret_cast<const std::uint8_t*>(&m) + 782;
    // U+5B8F, 'A', then the surrogate pair D83D DE00, then NUL.
    const std::uint8_t expected[] = {0x8F, 0x5B, 0x41, 0x00, 0x3D, 0xD8, 0x00, 0xDE, 0x00, 0x00};
    EXPECT_EQ(0, std::memcmp(p, expected, sizeof expected));
}

TEST(WideField, CutNeverSplitsASurrogatePair) {
    // With three units, 'a' fits, but both halves of U+1F600 plus a NUL do not. So the pair is
    // dropped whole and f[1] becomes the NUL.
    char16_t f[3] = {1, 1, 1};
    setWide(f, u"a\U0001F600");
    EXPECT_EQ(f[0], u'a');
    EXPECT_EQ(f[1], 0);
}

TEST(WideField, InvalidUtf8BecomesReplacementCharacter) {
    EXPECT_EQ(utf8ToUtf16("a\xff" "b"), u"a\uFFFDb");
    EXPECT_EQ(utf8ToUtf16("\xe4\xb8"), u"\uFFFD\uFFFD");  // truncated sequence
    // A lone high surrogate becomes the UTF-8 replacement sequence EF BF BD, and the 'x' after it
    // is kept.
    EXPECT_EQ(utf16ToUtf8(u"\xD800x"), "\xEF\xBF\xBDx");
}

TEST(FieldHelpers, ButtonMaskBytes) {
    struct Case { int pos; std::uint8_t b0, b1, b2; };
    // Position p sets bit p mod 8 of byte p/8 among the three mask bytes at offset 3880. For
    // example, 9 gives byte 1 value 2, and 23 gives byte 2 value 128.
    for (const Case c : {Case{0, 1, 0, 0}, Case{5, 32, 0, 0}, Case{8, 0, 1, 0}, Case{9, 0, 2, 0},
                         Case{23, 0, 0, 128}}) {
        TBUTTONFUNCINFO b{};
        SetButtonMask(b, c.pos);
        const auto bytes = bytesOf(b);
        EXPECT_EQ(bytes[3880], c.b0) << c.pos;
        EXPECT_EQ(bytes[3881], c.b1) << c.pos;
        EXPECT_EQ(bytes[3882], c.b2) << c.pos;
    }
}

TEST(FieldHelpers, ConsumerUsageAbove255SplitsIntoLowAndHigh) {
    TBUTTONFUNCINFO b{};
    // 0x0227 is stored as low byte 0x27 at offset 16 and high byte 0x02 at offset 18. Bytes 17 and
    // 20 stay zero.
    SetConsumerUsage(b, 0x0227);
    const auto bytes = bytesOf(b);
    EXPECT_EQ(bytes[16], 0x27);
    EXPECT_EQ(bytes[17], 0x00);
    EXPECT_EQ(bytes[18], 0x02);
    EXPECT_EQ(bytes[20], 0x00);
}

TEST(ProfileRecord, BytesSurviveARoundTripThroughTheStructure) {
    std::vector<std::uint8_t> stored(sizeof(TMouseProfileInfo));
    // Position-dependent bytes (i*31+7, cut to 8 bits) make any dropped, shifted or rewritten byte
    // show up in the comparison.
    for (std::size_t i = 0; i < stored.size(); ++i) stored[i] = static_cast<std::uint8_t>(i * 31 + 7);
    TMouseProfileInfo p;
    std::memcpy(&p, stored.data(), stored.size());
    EXPECT_EQ(bytesOf(p), stored);
    // Fields land where the stored format puts them.
    EXPECT_EQ(p.ConfigInfo.ButtonCount, *reinterpret_cast<const Integer*>(stored.data() + 85868));
    // 85868 and 75594 are the offsets the stored format gives ButtonCount and CPILevel. Reading
    // them from the raw buffer ties the fields to those places.
    EXPECT_EQ(p.ConfigInfo.CPILevel, *reinterpret_cast<const Word*>(stored.data() + 75594));
}
