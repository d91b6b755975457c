// Loading the hook library: missing, incomplete, unable to capture, and every operation without it.
#include <cstdlib>

#include "ScriptedHook.h"

using namespace orn;

namespace {

// Fixture for loads that fail or cannot capture. Each report is collected as "caption: text".
// TearDown resets availability, the reporter and the library file, so the next test starts from
// the default lookup.
class NoLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        // Tests here drive ScriptLibrary directly, so without its handle each test stops in SetUp.
        ASSERT_NE(ScriptLibrary::get().handle, nullptr);
        // Availability is reset at both ends because several tests below change it with
        // SetUnavailable(1).
        ScriptLibrary::get().SetUnavailable(0);
        HookLibrary::SetErrorReporter([this](const std::string& text, const std::string& caption) {
            reports.push_back(caption + ": " + text);
        });
    }
    void TearDown() override {
        ScriptLibrary::get().SetUnavailable(0);
        HookLibrary::SetErrorReporter(nullptr);
        // An empty path returns to the default lookup. The display test relies on this to find the
        // library beside the test program.
        HookLibrary::SetLibraryFile({});
    }
    std::vector<std::string> reports;
    TestLoop loop;
};

}  // namespace

// Each TuiHook construction is a new load attempt. The first one reports the missing file once,
// naming only the file, and a second construction adds a second report.
TEST_F(NoLibrary, MissingFileIsReportedOncePerAttempt) {
    HookLibrary::SetLibraryFile(std::filesystem::path(KEYTAP_SCRIPT_PATH).parent_path() /
                                "no-such-dir" / "libkeytap.so");
    {
        TuiHook hook(loop);
        EXPECT_FALSE(hook.DLLLoaded());
    }
    EXPECT_EQ(reports, (std::vector<std::string>{"Error: libkeytap.so can not be found!"}));
    TuiHook again(loop);
    EXPECT_EQ(reports.size(), 2u);
}

// The partial library loads but lacks an export: DLLLoaded stays false and nothing is reported.
TEST_F(NoLibrary, MissingExportIsSilent) {
    HookLibrary::SetLibraryFile(KEYTAP_PARTIAL_PATH);
    TuiHook hook(loop);
    EXPECT_FALSE(hook.DLLLoaded());
    EXPECT_TRUE(reports.empty());
}

// With SetUnavailable(1), the scripted library is found but DLLLoaded stays false, and the refusal
// is not reported.
TEST_F(NoLibrary, LibraryThatCannotCaptureIsSilent) {
    ScriptLibrary::get().SetUnavailable(1);
    HookLibrary::SetLibraryFile(KEYTAP_SCRIPT_PATH);
    TuiHook hook(loop);
    EXPECT_FALSE(hook.DLLLoaded());
    EXPECT_TRUE(reports.empty());
}

TEST_F(NoLibrary, RealLibraryBesideTheProgramWithoutDisplayIsSilent) {
    // No X server answers on this display; the library beside the test program is found and
    // declines quietly.
    ::setenv("DISPLAY", ":65000", 1);
    // No library file is set here, so the default lookup is the one that declines.
    TuiHook hook(loop);
    EXPECT_FALSE(hook.DLLLoaded());
    EXPECT_TRUE(reports.empty());
}

// On a hook whose library is unusable, every start and stop must raise no handler, install no hook
// and leave the loop unwatched.
TEST_F(NoLibrary, EveryOperationDoesNothing) {
    ScriptLibrary::get().SetUnavailable(1);
    HookLibrary::SetLibraryFile(KEYTAP_SCRIPT_PATH);
    TuiHook hook(loop);
    int raised = 0;
    hook.OnRecordKeyboardSingleKey = [&](int, int, int, int, const std::string&, bool&) { ++raised; };
    hook.OnRecordKeyboardComboKey = [&](int, int, int, int, int, const std::string&) { ++raised; };
    hook.OnRecordKeyboardMacroKey = [&](int, int, int, int, TDateTime, const std::string&,
                                        const std::string&, const TMacroKeyList&) { ++raised; };
    hook.OnRecordKeyboardMacroKeyEx = [&](int, int, int, int, TDateTime, int, const std::string&,
                                          const std::string&, const TMacroKeyList&) { ++raised; };
    hook.OnStopRecordKeyboardMacroKey = [&](const TMacroKeyList&) { ++raised; };
    hook.OnRecordMouseMacroKey = [&](int, TMouseButtons, int, int, int, TDateTime,
                                     const std::string&, const std::string&,
                                     const TMouseMacroKeyList&) { ++raised; };
    hook.OnStopRecordMouseMacroKey = [&](const TMouseMacroKeyList&) { ++raised; };
    hook.OnHookKeyboardAllKey = [&](int, int, int, bool&, int) { ++raised; };
    hook.OnHookMouseAllButton = [&](TMouseButtons, int, std::int16_t, bool&) { ++raised; };

    // Zero handler calls are expected, since no start may take effect.
    const int enableCallsBefore = 0;
    for (auto op : {&TuiHook::RecordKeyboardSingleKey, &TuiHook::RecordKeyboardComboKey,
                    &TuiHook::RecordKeyboardMacroKey, &TuiHook::RecordKeyboardMacroKeyEx,
                    &TuiHook::RecordMouseMacro, &TuiHook::StartHookKeyboard,
                    &TuiHook::StartHookMouse}) {
        (hook.*op)();
        // After each start, a key and a mouse message fed to the scripted library return 0. In the
        // last test, Key returns 1 once a recording hook is on.
        EXPECT_EQ(ScriptLibrary::get().Key('A', 0, 0, 100), 0);
        EXPECT_EQ(ScriptLibrary::get().Mouse(WM_LBUTTONDOWN, 0, 0, 0, 0, 100), 0);
    }
    for (auto op : {&TuiHook::StopRecordKeyboardSingleKey, &TuiHook::StopRecordKeyboardComboKey,
                    &TuiHook::StopRecordKeyboardMacroKey, &TuiHook::StopRecordKeyboardMacroKeyEx,
                    &TuiHook::StopRecordMouseMacro, &TuiHook::StopHookKeyboard,
                    &TuiHook::StopHookMouse})
        (hook.*op)();
    EXPECT_EQ(raised, enableCallsBefore);
    // Installed() is a bit set; zero means no keyboard or mouse hook remains.
    EXPECT_EQ(ScriptLibrary::get().Installed(), 0);
    EXPECT_FALSE(loop.watching());
}

// Watching follows whether any hook is installed. Stopping the keyboard recording keeps the loop
// watching while mouse recording runs, and only the last stop ends it.
TEST_F(ScriptedHook, LoopWatchesOnlyWhileAHookIsInstalled) {
    EXPECT_FALSE(loop.watching());
    hook->RecordKeyboardSingleKey();
    hook->RecordMouseMacro();
    EXPECT_TRUE(loop.watching());
    hook->StopRecordKeyboardSingleKey();
    EXPECT_TRUE(loop.watching());
    hook->StopRecordMouseMacro();
    EXPECT_FALSE(loop.watching());
}

TEST_F(ScriptedHook, DestroyingAComponentRemovesItsHooks) {
    hook->RecordKeyboardMacroKeyEx();
    hook->RecordMouseMacro();
    // Bit 1 is the keyboard hook and bit 2 the mouse hook, as the mode cases below confirm. Both
    // must be set after the two starts.
    EXPECT_EQ(ScriptLibrary::get().Installed() & 3, 3);
    // Resetting the pointer destroys the component. Its destructor must remove both hooks and stop
    // the loop watching.
    hook.reset();
    EXPECT_EQ(ScriptLibrary::get().Installed(), 0);
    EXPECT_FALSE(loop.watching());
}

TEST_F(ScriptedHook, QueuedRecordsReachTheLoopThreadThroughTheWorker) {
    std::vector<std::string> got;
    hook->OnRecordKeyboardMacroKey = [&](int type, int key, int state, int, TDateTime,
                                         const std::string& text, const std::string&,
                                         const TMacroKeyList&) {
        got.push_back(std::to_string(type) + ":" + std::to_string(key) + ":" +
                      std::to_string(state) + " " + text);
    };
    hook->OnRecordMouseMacroKey = [&](int type, TMouseButtons b, int state, int, int, TDateTime,
                                      const std::string& text, const std::string&,
                                      const TMouseMacroKeyList&) {
        got.push_back(std::to_string(type) + ":" + std::to_string(b) + ":" +
                      std::to_string(state) + " " + text);
    };
    TMACROKEYHOOK k;
    k.nKeyType = 1;
    k.nKeyState = 1;
    k.nKeyValue = 'Q';
    k.MacroKeyString = "Q";
    TMOUSEMACROKEY m;
    m.nKeyType = 1;
    m.MouseButton = RCLICK;
    m.MacroKeyString = "Mouse Right Click";
    // Records are queued to a worker. The handlers run only while the loop is pumped, and the
    // ASSERT ends the test if pumpUntil returns false before both arrive.
    hook->QueueRecordData(k);
    hook->QueueRecordData(m);
    ASSERT_TRUE(loop.pumpUntil([&] { return got.size() >= 2; }));
    // 'Q' is 81, giving "1:81:1". The mouse record's state was never set and arrives as 0, and
    // RCLICK converts to 2.
    EXPECT_EQ(got, (std::vector<std::string>{"1:81:1 Q", "1:2:0 Mouse Right Click"}));
}

// Only modes that may swallow keys grab the keyboards: a program that stops in single-key
// capture or plain notification never holds the desktop's keys.
TEST_F(ScriptedHook, OnlyModesThatMaySwallowGrabTheKeyboards) {
    // Bit 4 of Installed() marks a keyboard hook that grabs, on top of the keyboard bit 1.
    constexpr int kGrabbing = 4;
    struct Case {
        const char* mode;
        void (*start)(TuiHook&);
        int expected;
    };
    const Case cases[] = {
        {"single key", [](TuiHook& h) { h.RecordKeyboardSingleKey(); }, 0},
        {"combination", [](TuiHook& h) { h.RecordKeyboardComboKey(); }, kGrabbing},
        {"macro", [](TuiHook& h) { h.RecordKeyboardMacroKey(); }, kGrabbing},
        {"macro ex", [](TuiHook& h) { h.RecordKeyboardMacroKeyEx(); }, kGrabbing},
        {"notification", [](TuiHook& h) { h.StartHookKeyboard(); }, 0},
        {"notification, all-key handler",
         [](TuiHook& h) {
             // An all-key handler is what turns plain notification into a grabbing hook.
             h.OnHookKeyboardAllKey = [](int, int, int, bool&, int) {};
             h.StartHookKeyboard();
         },
         kGrabbing},
        {"notification, blocking detail",
         [](TuiHook& h) {
             // A detail object added before the start also makes notification grab.
             auto o = std::make_unique<TKeyBoardHookDetailObject>();
             o->Detail = {'A', 0, 0, 1};
             h.AddKeyboardHookObject(std::move(o));
             h.StartHookKeyboard();
         },
         kGrabbing},
    };
    for (const Case& c : cases) {
        // Each case's component is destroyed at the end of its iteration, so its hooks are gone
        // before the next case starts.
        TuiHook h(loop);
        c.start(h);
        // Masking keeps the keyboard bit and the grab bit. For example, "single key" must give 1
        // and "combination" 1|4 = 5.
        EXPECT_EQ(ScriptLibrary::get().Installed() & (1 | kGrabbing), 1 | c.expected) << c.mode;
    }
    // With every case's hooks removed, starting mouse recording on the fixture's hook must leave
    // only bit 2, with no keyboard or grab bit left over.
    hook->RecordMouseMacro();
    EXPECT_EQ(ScriptLibrary::get().Installed(), 2);
}

// A key still waiting when its hook is switched off is neither handed to a later hook nor
// replayed at its next dispatch.
TEST_F(ScriptedHook, KeysWaitingWhenAHookStopsAreDroppedAtOnce) {
    int seen = 0;
    hook->OnRecordKeyboardMacroKeyEx = [&](int, int, int, int, TDateTime, int, const std::string&,
                                           const std::string&, const TMacroKeyList&) { ++seen; };
    hook->RecordKeyboardMacroKeyEx();
    // A return of 1 shows the key was taken by the recording hook and now waits for the loop's
    // dispatch.
    ASSERT_EQ(ScriptLibrary::get().Key('A', 0, 0, 10), 1);
    // Stopping and restarting before any pump is the case under test: the waiting 'A' must be
    // dropped by the stop.
    hook->StopRecordKeyboardMacroKeyEx();
    hook->RecordKeyboardMacroKeyEx();
    // The count is sampled after the restart, so the check covers only what the pump does.
    const int delivered = ScriptLibrary::get().Delivered();
    loop.pump();
    EXPECT_EQ(seen, 0);
    EXPECT_EQ(ScriptLibrary::get().Delivered(), delivered);
}
