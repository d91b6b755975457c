// Single keys, combinations and keyboard notifications through the scriptable library.
#include "ScriptedHook.h"
#include "common/records/KeyCode.h"

using namespace orn;
using Strings = std::vector<std::string>;

namespace {

constexpr std::uint32_t LShift = 0xA0, RShift = 0xA1, LCtrl = 0xA2, RCtrl = 0xA3, LAlt = 0xA4,
                        LWin = 0x5B;

class Combination : public ScriptedHook {
protected:
    void SetUp() override {
        ScriptedHook::SetUp();
        hook->OnRecordKeyboardComboKey = [this](int k1, int e1, int k2, int e2, int mod,
                                                const std::string& text) {
            raised.push_back({k1, e1, k2, e2, mod, text});
        };
        hook->RecordKeyboardComboKey();
    }
    struct Combo {
        int k1, e1, k2, e2, mod;
        std::string text;
        bool operator==(const Combo&) const = default;
    };
    std::vector<Combo> raised;
};

}  // namespace

TEST_F(Combination, CtrlThenCReportsOneCombination) {
    EXPECT_EQ(key(LCtrl, true, 1000), 0);  // modifiers pass through
    EXPECT_EQ(key('C', true, 1300), 1);
    EXPECT_EQ(key('C', false, 1350), 0);   // releases too
    EXPECT_EQ(key(LCtrl, false, 1400), 0);
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_EQ(raised[0], (Combo{'C', 0, 0, 0, 2, "Ctrl+C"}));
    EXPECT_EQ(hook->ComboKeyInfo().nModifier, 2);
}

// The modifiers are the desktop's key state when the key went down, not the events this
// component happened to see: Ctrl held before the capture counts, Ctrl let go while no hook was
// on does not.
TEST_F(Combination, ModifiersComeFromTheDesktopKeyState) {
    hook->StopRecordKeyboardComboKey();
    EXPECT_EQ(key(LCtrl, true, 900), kNotTaken);
    hook->RecordKeyboardComboKey();
    key('C', true, 1000);
    key('C', false, 1010);
    hook->StopRecordKeyboardComboKey();
    EXPECT_EQ(key(LCtrl, false, 1100), kNotTaken);
    hook->RecordKeyboardComboKey();
    key('V', true, 1500);
    key(RShift, true, 1600);
    key(RShift, false, 1650);
    key('X', true, 1700);  // Shift was let go before X
    ASSERT_EQ(raised.size(), 3u);
    EXPECT_EQ(raised[0], (Combo{'C', 0, 0, 0, 2, "Ctrl+C"}));
    EXPECT_EQ(raised[1], (Combo{'V', 0, 0, 0, 0, "V"}));
    EXPECT_EQ(raised[2], (Combo{'X', 0, 0, 0, 0, "X"}));
}

TEST_F(Combination, TwoKeysWithin100MsMakeOnePairSameKeyStaysSingle) {
    key('A', true, 5000);
    key('B', true, 5100);  // exactly 100 ms: still within
    ASSERT_EQ(raised.size(), 2u);
    EXPECT_EQ(raised[0], (Combo{'A', 0, 0, 0, 0, "A"}));
    EXPECT_EQ(raised[1], (Combo{'A', 0, 'B', 0, 0, "A+B"}));

    key('D', true, 5150);  // a third key starts over
    EXPECT_EQ(raised.back(), (Combo{'D', 0, 0, 0, 0, "D"}));
    key('D', true, 5160);  // the same key again stays single
    EXPECT_EQ(raised.back(), (Combo{'D', 0, 0, 0, 0, "D"}));
    key(0x25, true, 5261, true);  // 101 ms later: a new first key
    EXPECT_EQ(raised.back(), (Combo{0x25, 1, 0, 0, 0, "LEFT ARROW"}));
}

TEST_F(Combination, ModifierTextOrderAndBothSides) {
    for (std::uint32_t m : {RShift, LWin, LAlt, RCtrl}) key(m, true, 100);
    key(0x70, true, 400);
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_EQ(raised[0].mod, 15);
    EXPECT_EQ(raised[0].text, "Ctrl+Alt+Win+Shift+F1");
    key(RCtrl, false, 500);
    key(LShift, false, 500);  // the right one is still held
    key(0x71, true, 700);
    EXPECT_EQ(raised.back().text, "Alt+Win+Shift+F2");
    EXPECT_EQ(raised.back().mod, 13);
}

TEST_F(Combination, SecondVariantGetsScanCodes) {
    hook->OnRecordKeyboardComboKey = nullptr;
    std::vector<int> got;
    std::string text;
    hook->OnRecordKeyboardComboKey2 = [&](int k1, int s1, int e1, int k2, int s2, int e2, int mod,
                                          const std::string& t) {
        got = {k1, s1, e1, k2, s2, e2, mod};
        text = t;
    };
    key(LCtrl, true, 1000, false, 0x1D);
    key('A', true, 2000, false, 0x1E);
    EXPECT_EQ(key('B', true, 2050, false, 0x30), 1);
    EXPECT_EQ(got, (std::vector<int>{'A', 0x1E, 0, 'B', 0x30, 0, 2}));
    EXPECT_EQ(text, "Ctrl+A+B");
}

TEST_F(Combination, StopRemovesTheHook) {
    hook->StopRecordKeyboardComboKey();
    EXPECT_EQ(key('A', true, 100), kNotTaken);
    EXPECT_TRUE(raised.empty());
}

// Single-key capture only observes: the keyboards stay ungrabbed, so nothing is swallowed even
// when the handler asks for it.
TEST_F(ScriptedHook, SingleKeyReportsPressAndReleaseAndNeverSwallows) {
    Strings got;
    bool swallow = false;
    hook->OnRecordKeyboardSingleKey = [&](int k, int scan, int state, int ext,
                                          const std::string& name, bool& blocked) {
        got.push_back(std::to_string(k) + "/" + std::to_string(scan) + "/" +
                      std::to_string(state) + "/" + std::to_string(ext) + " " + name);
        blocked = swallow;
    };
    hook->RecordKeyboardSingleKey();
    EXPECT_EQ(key(0x2E, true, 10, true, 0x53), 0);
    swallow = true;
    EXPECT_EQ(key(0x2E, false, 20, false, 0x53), 0);
    EXPECT_EQ(got, (Strings{"46/83/1/1 DEL", "46/83/0/0 Keypad DEL"}));
    hook->StopRecordKeyboardSingleKey();
    EXPECT_EQ(key('A', true, 30), kNotTaken);
}

TEST_F(ScriptedHook, KeyboardNotificationUsesDetailTableInOrder) {
    Strings all, hooked;
    hook->OnHookKeyboardAllKey = [&](int k, int state, int ext, bool&, int scan) {
        all.push_back(std::to_string(k) + "/" + std::to_string(state) + "/" + std::to_string(ext) +
                      "/" + std::to_string(scan));
    };
    hook->OnHookKeyboardKey = [&](int k, int, int, bool& blocked, int) {
        hooked.push_back(std::to_string(k) + (blocked ? " blocked" : ""));
    };
    auto detail = [](int vk, int scan, int ext, int block) {
        auto o = std::make_unique<TKeyBoardHookDetailObject>();
        o->Detail = {vk, scan, ext, block};
        return o;
    };
    hook->AddKeyboardHookObject(detail('A', 0, 0, 1));
    hook->AddKeyboardHookObject(detail(0, 0x30, 0, 0));    // by scan code
    hook->AddKeyboardHookObject(detail(0x25, 0, 1, 0));    // arrow, extended only
    hook->AddKeyboardHookObject(detail(-1, 0, 0, 0));      // end of table
    hook->AddKeyboardHookObject(detail('Z', 0, 0, 1));     // never reached
    hook->StartHookKeyboard();

    EXPECT_EQ(key('A', true, 1), 1);
    EXPECT_EQ(key('B', true, 2, false, 0x30), 0);
    EXPECT_EQ(key(0x25, true, 3, false), 0);   // keypad 4 position: no match
    EXPECT_EQ(key(0x25, true, 4, true), 0);
    EXPECT_EQ(key('Z', true, 5), 0);
    EXPECT_EQ(all, (Strings{"65/1/0/0", "66/1/0/48", "37/1/0/0", "37/1/1/0", "90/1/0/0"}));
    EXPECT_EQ(hooked, (Strings{"65 blocked", "66", "37"}));

    hook->RemoveAllKeyboardHookObject();
    EXPECT_EQ(key('A', false, 6), 0);
    EXPECT_EQ(hooked.size(), 3u);
    hook->StopHookKeyboard();
    EXPECT_EQ(key('A', true, 7), kNotTaken);
}

TEST_F(ScriptedHook, StartingAModeReplacesTheProcessWideCallback) {
    int singles = 0, combos = 0;
    hook->OnRecordKeyboardSingleKey = [&](int, int, int, int, const std::string&, bool&) { ++singles; };
    hook->OnRecordKeyboardComboKey = [&](int, int, int, int, int, const std::string&) { ++combos; };
    hook->RecordKeyboardSingleKey();

    TuiHook other(loop);
    int otherSingles = 0;
    other.OnRecordKeyboardSingleKey = [&](int, int, int, int, const std::string&, bool&) { ++otherSingles; };
    other.RecordKeyboardSingleKey();
    key('A', true, 10);
    EXPECT_EQ(singles, 0);
    EXPECT_EQ(otherSingles, 1);

    hook->RecordKeyboardComboKey();
    key('B', true, 500);
    EXPECT_EQ(combos, 1);
    EXPECT_EQ(otherSingles, 1);
}
