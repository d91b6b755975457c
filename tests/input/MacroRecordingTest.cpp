// Keyboard macro recording through the scriptable library.
#include "ScriptedHook.h"

using namespace orn;
using Strings = std::vector<std::string>;

namespace {

struct ExEvent {
    int type, key, state, ext, total;
    std::string name, stateText;
};

class MacroRecording : public ScriptedHook {
protected:
    void SetUp() override {
        ScriptedHook::SetUp();
        hook->OnRecordKeyboardMacroKeyEx = [this](int type, int key, int state, int ext, TDateTime,
                                                  int total, const std::string& name,
                                                  const std::string& stateText,
                                                  const TMacroKeyList&) {
            raised.push_back({type, key, state, ext, total, name, stateText});
        };
        hook->OnStopRecordKeyboardMacroKey = [this](const TMacroKeyList& list) {
            handedOver = entries(list);
        };
        hook->RecordKeyboardMacroKeyEx();
    }
    std::vector<ExEvent> raised;
    Strings handedOver;
};

}  // namespace

TEST_F(MacroRecording, HeldKeyRepeatsAddNothingAndDelaysCountFromFirstPress) {
    EXPECT_EQ(key('A', true, 10000), 1);
    for (std::uint32_t t = 10500; t < 11000; t += 33) EXPECT_EQ(key('A', true, t), 1);  // repeats
    EXPECT_EQ(key('A', false, 11000), 1);
    EXPECT_EQ(key('B', true, 11250), 1);
    EXPECT_EQ(entries(hook->MacroKeyList()),
              (Strings{"A Down", "1000 ms", "A Up", "250 ms", "B Down"}));
    ASSERT_EQ(raised.size(), 3u);
    EXPECT_EQ(raised[0].total, 0);
    EXPECT_EQ(raised[1].total, 1000);
    EXPECT_EQ(raised[1].state, 0);
    EXPECT_EQ(raised[2].total, 250);
    EXPECT_EQ(raised[2].key, 'B');

    const TMACROKEYHOOK& delay = hook->MacroKeyList().Objects(1)->FMacroKey;
    EXPECT_EQ(delay.nKeyType, 0);
    EXPECT_EQ(delay.nKeyValue, 1000);
    EXPECT_EQ(hook->MacroKeyList().Strings(4), "4");

    hook->StopRecordKeyboardMacroKeyEx();
    EXPECT_EQ(handedOver, (Strings{"A Down", "1000 ms", "A Up", "250 ms", "B Down"}));
    EXPECT_EQ(hook->MacroKeyList().Count(), 0);
    EXPECT_EQ(key('C', true, 12000), kNotTaken);
}

TEST_F(MacroRecording, ReleaseOfKeyPressedBeforeRecordingIsRecorded) {
    EXPECT_EQ(key(0xA0, false, 500), 1);  // left Shift held before the start
    EXPECT_EQ(key('X', true, 700), 1);
    EXPECT_EQ(entries(hook->MacroKeyList()), (Strings{"L SHIFT Up", "200 ms", "X Down"}));
}

TEST_F(MacroRecording, EventsInOneMillisecondGetNoDelayBetween) {
    key('A', true, 400);
    key('B', true, 400);
    key('A', false, 400);
    EXPECT_EQ(entries(hook->MacroKeyList()), (Strings{"A Down", "B Down", "A Up"}));
}

TEST_F(MacroRecording, LongPauseIsCappedAt65535) {
    key('A', true, 1000);
    key('A', false, 1000 + 70000);
    EXPECT_EQ(entries(hook->MacroKeyList()), (Strings{"A Down", "65535 ms", "A Up"}));
    ASSERT_EQ(raised.size(), 2u);
    EXPECT_EQ(raised[1].total, 65535);
}

TEST_F(MacroRecording, ExtendedFlagKeepsKeysApart) {
    key(0x0D, true, 100);             // Enter
    key(0x0D, true, 150, true);       // keypad Enter is another key, not a repeat
    key(0x25, true, 160, true);       // Left arrow
    ASSERT_EQ(raised.size(), 2u);     // the keypad Enter shares the pressed flag of Enter
    EXPECT_EQ(entries(hook->MacroKeyList()),
              (Strings{"ENTER Down", "50 ms", "10 ms", "LEFT ARROW Down"}));
    EXPECT_EQ(raised[1].ext, 1);
}

TEST_F(MacroRecording, StopsGrowingPast500EntriesAndLetsKeysThrough) {
    // Presses and releases at one time: one entry each, no delays.
    int n = 0;
    while (hook->MacroKeyList().Count() <= TuiHook::kMaxMacroEntries)
        ASSERT_EQ(key('K', n++ % 2 == 0, 5000), 1);
    EXPECT_EQ(hook->MacroKeyList().Count(), TuiHook::kMaxMacroEntries + 1);
    EXPECT_EQ(key('K', n % 2 == 0, 5001), 0);
    EXPECT_EQ(hook->MacroKeyList().Count(), TuiHook::kMaxMacroEntries + 1);
}

TEST_F(MacroRecording, WithoutHandlerKeysPassUnrecorded) {
    hook->OnRecordKeyboardMacroKeyEx = nullptr;
    EXPECT_EQ(key('A', true, 100), 0);
    EXPECT_EQ(hook->MacroKeyList().Count(), 0);
}

TEST_F(MacroRecording, NewRecordingStartsFresh) {
    key('A', true, 100);
    hook->RecordKeyboardMacroKeyEx();
    key('A', true, 300);  // the pressed flag and the last key were cleared
    EXPECT_EQ(entries(hook->MacroKeyList()), (Strings{"A Down"}));
}

TEST_F(ScriptedHook, PlainMacroRecordsDelaysBetween10And2000Ms) {
    Strings raised;
    hook->OnRecordKeyboardMacroKey = [&](int type, int key, int state, int, TDateTime,
                                         const std::string& text, const std::string& stateText,
                                         const TMacroKeyList&) {
        raised.push_back(std::to_string(type) + ":" + std::to_string(key) + ":" +
                         std::to_string(state) + ":" + text + " " + stateText);
    };
    hook->RecordKeyboardMacroKey();
    EXPECT_EQ(key('A', true, 1000), 1);
    EXPECT_EQ(key('A', false, 1010), 1);  // 10 ms: no delay
    EXPECT_EQ(key('B', true, 1021), 1);   // 11 ms
    EXPECT_EQ(key('B', false, 3021), 1);  // 2000 ms: no delay
    EXPECT_EQ(key('A', true, 3021 + 65), 1);  // a delay equal to the key code keeps the key
    EXPECT_EQ(raised, (Strings{"1:65:1:A Down", "1:65:0:A Up", "0:11:0:11 ms", "1:66:1:B Down",
                               "1:66:0:B Up", "0:65:0:65 ms", "1:65:1:A Down"}));
    EXPECT_EQ(hook->MacroKeyList().Count(), 7);
}

TEST(WindowKeyFeed, AWindowFedRecordingIsHandedOverWithoutTheLibrary) {
    TestLoop loop;
    ScriptLibrary::get().SetUnavailable(1);
    HookLibrary::SetLibraryFile(KEYTAP_SCRIPT_PATH);
    {
        TuiHook hook(loop);
        ASSERT_FALSE(hook.DLLLoaded());
        Strings handedOver;
        int stops = 0;
        hook.OnRecordKeyboardMacroKeyEx = [](int, int, int, int, TDateTime, int, const std::string&,
                                             const std::string&, const TMacroKeyList&) {};
        hook.OnStopRecordKeyboardMacroKey = [&](const TMacroKeyList& list) {
            ++stops;
            for (const auto& item : list)
                handedOver.push_back(item.Object->FMacroKey.MacroKeyString + " " +
                                     item.Object->FMacroKey.MacroKeyStateString);
        };
        hook.StopRecordKeyboardMacroKeyEx();  // nothing was recording: nothing handed over
        EXPECT_EQ(stops, 0);
        hook.RecordKeyboardMacroKeyEx();
        EXPECT_TRUE(hook.ProcessWindowKey(TKBDLLHOOKSTRUCT{'A', 0x1E, 0, 100, 0}));
        hook.ProcessWindowKey(TKBDLLHOOKSTRUCT{'A', 0x1E, LLKHF_UP, 180, 0});
        hook.StopRecordKeyboardMacroKeyEx();
        EXPECT_EQ(stops, 1);
        EXPECT_EQ(handedOver, (Strings{"A Down", "80 ms", "A Up"}));
        // A second recording starts empty.
        hook.RecordKeyboardMacroKeyEx();
        hook.ProcessWindowKey(TKBDLLHOOKSTRUCT{'B', 0x30, 0, 400, 0});
        hook.StopRecordKeyboardMacroKeyEx();
        EXPECT_EQ(handedOver.back(), "B Down");
        EXPECT_EQ(handedOver.size(), 4u);
    }
    ScriptLibrary::get().SetUnavailable(0);
    HookLibrary::SetLibraryFile({});
}
