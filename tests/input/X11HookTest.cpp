// The real hook library on an Xvfb server, with keys and buttons typed through XTest.
#include "XvfbFixture.h"

using namespace orn;
using xvfbtest::Library;
using xvfbtest::OnXvfb;
using xvfbtest::Xvfb;

namespace {

// One callback call as record saw it: the message, whether it was a key, and a copy of the record
// of the type the message implies; the other record stays zeroed.
struct Seen {
    bool keyboard;
    std::uint32_t message;
    TKBDLLHOOKSTRUCT key;
    TMSLLHOOKSTRUCT mouse;
};

// Callback for both hooks, with the test's vector as context; it checks that each call comes with
// code 0 and not yet blocked. It copies the pointed-to record so the test can read it after the
// call.
void record(void* context, std::int32_t code, std::uint32_t message, void* rec, bool* blocked) {
    auto& seen = *static_cast<std::vector<Seen>*>(context);
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(*blocked);
    Seen s{};
    s.message = message;
    // Only WM_KEYDOWN and WM_KEYUP count as keyboard; every other message is read through the
    // mouse layout.
    s.keyboard = message == WM_KEYDOWN || message == WM_KEYUP;
    if (s.keyboard) s.key = *static_cast<TKBDLLHOOKSTRUCT*>(rec);
    else s.mouse = *static_cast<TMSLLHOOKSTRUCT*>(rec);
    seen.push_back(s);
}


}  // namespace

// Loads the hook library directly, without the component, and checks the fields the callback gets
// for XTest keys, motion and buttons.
TEST_F(OnXvfb, LibraryHandsOverRecordsInTheirLayouts) {
    Library lib;
    ASSERT_NE(lib.handle, nullptr) << ::dlerror();
    auto enableKeyboard = lib.get<KeytapEnableFn>("EnableKeyboardHook");
    auto enableMouse = lib.get<KeytapEnableFn>("EnableMouseHook");
    auto disableKeyboard = lib.get<KeytapDisableFn>("DisableKeyboardHook");
    auto disableMouse = lib.get<KeytapDisableFn>("DisableMouseHook");
    auto eventFd = lib.get<KeytapEventFdFn>("KeytapEventFd");
    auto dispatch = lib.get<KeytapDispatchFn>("KeytapDispatch");

    std::vector<Seen> seen;
    // A negative descriptor means no display connection, as the WithoutDisplay test shows.
    const int fd = eventFd();
    ASSERT_GE(fd, 0);
    // Enabling returns 1 on success; both hooks share one callback and vector, so all records land
    // in one ordered list.
    ASSERT_EQ(enableKeyboard(&record, &seen, 0), 1);
    ASSERT_EQ(enableMouse(&record, &seen, 0), 1);

    // Each type() is a press and a release, so these five keys give ten key records in this order.
    type(XK_a);
    type(XK_Right);
    type(XK_Control_R);
    type(XK_Shift_L);
    type(XK_KP_4);
    // Moves the pointer to (100, 50) on the current screen (-1), which the first mouse record must
    // report.
    XTestFakeMotionEvent(typist_, -1, 100, 50, CurrentTime);
    XTestFakeButtonEvent(typist_, 5, True, CurrentTime);   // wheel towards the user
    XTestFakeButtonEvent(typist_, 5, False, CurrentTime);
    XTestFakeButtonEvent(typist_, 1, True, CurrentTime);
    XTestFakeButtonEvent(typist_, 1, False, CurrentTime);
    // Only the press of button 8 is sent, so the last record is WM_XBUTTONDOWN with no up after
    // it.
    XTestFakeButtonEvent(typist_, 8, True, CurrentTime);
    XSync(typist_, False);

    // Dispatch runs only when the loop finds the descriptor readable, so nothing reaches the
    // callback until the loop is pumped.
    TestLoop loop;
    loop.watchFd(fd, dispatch);
    // Ten key records, one move, one wheel record for the press and release of button 5, left down
    // and up, and the button 8 press: 15.
    const std::size_t expected = 10 + 1 + 1 + 2 + 1;
    ASSERT_TRUE(loop.pumpUntil([&] { return seen.size() >= expected; })) << seen.size();
    // Hooks go off before the checks so no later event changes seen while it is read.
    disableKeyboard();
    disableMouse();

    struct Key { std::uint32_t message, vk, scan, flags; };
    const Key keys[] = {
        {WM_KEYDOWN, 'A', 0x1E, 0x10}, {WM_KEYUP, 'A', 0x1E, 0x90},
        {WM_KEYDOWN, 0x27, 0x4D, 0x11}, {WM_KEYUP, 0x27, 0x4D, 0x91},
        {WM_KEYDOWN, 0xA3, 0x1D, 0x11}, {WM_KEYUP, 0xA3, 0x1D, 0x91},
        {WM_KEYDOWN, 0xA0, 0x2A, 0x10}, {WM_KEYUP, 0xA0, 0x2A, 0x90},
        {WM_KEYDOWN, 0x64, 0x4B, 0x10}, {WM_KEYUP, 0x64, 0x4B, 0x90},
    };
    std::uint32_t lastTime = 0;
    // Key records must come first, in typing order, with times that never decrease.
    for (std::size_t i = 0; i < std::size(keys); ++i) {
        ASSERT_TRUE(seen[i].keyboard) << i;
        EXPECT_EQ(seen[i].message, keys[i].message) << i;
        EXPECT_EQ(seen[i].key.vkCode, keys[i].vk) << i;
        EXPECT_EQ(seen[i].key.scanCode, keys[i].scan) << i;
        EXPECT_EQ(seen[i].key.flags, keys[i].flags) << i;  // XTest input counts as injected
        EXPECT_GE(seen[i].key.time, lastTime) << i;
        lastTime = seen[i].key.time;
    }
    // Everything after the ten key records is mouse input, and there must be exactly five.
    std::vector<Seen> mice(seen.begin() + 10, seen.end());
    ASSERT_EQ(mice.size(), 5u);
    EXPECT_EQ(mice[0].message, WM_MOUSEMOVE);
    EXPECT_EQ(mice[0].mouse.x, 100);
    EXPECT_EQ(mice[0].mouse.y, 50);
    EXPECT_EQ(mice[1].message, WM_MOUSEWHEEL);
    EXPECT_EQ(mice[1].mouse.mouseData, 0xFF880000u);  // -120 in the high word
    EXPECT_EQ(mice[2].message, WM_LBUTTONDOWN);
    EXPECT_EQ(mice[3].message, WM_LBUTTONUP);
    EXPECT_EQ(mice[4].message, WM_XBUTTONDOWN);
    EXPECT_EQ(mice[4].mouse.mouseData, 0x10000u);
    // Mouse records must carry the injected flag too, since all came through XTest.
    for (const Seen& m : mice) EXPECT_EQ(m.mouse.flags, LLMHF_INJECTED);
    EXPECT_GE(mice[0].mouse.time, lastTime);
}

// Goes through TuiHook instead of the raw symbols: the recording callback gets key names and
// down/up texts. A keyboard grab must show up while recording and be gone once recording stops.
TEST_F(OnXvfb, ComponentRecordsTypedKeys) {
    HookLibrary::SetLibraryFile({});  // the normal search: beside the program
    TestLoop loop;
    TuiHook hook(loop);
    ASSERT_TRUE(hook.DLLLoaded());
    std::vector<std::string> keys;
    hook.OnRecordKeyboardMacroKeyEx = [&](int, int key, int state, int ext, TDateTime, int,
                                          const std::string& name, const std::string& stateText,
                                          const TMacroKeyList&) {
        // Key code, state, extended flag and both texts are folded into one string, so one
        // comparison checks them all.
        keys.push_back(std::to_string(key) + "/" + std::to_string(state) + "/" +
                       std::to_string(ext) + " " + name + " " + stateText);
    };
    hook.RecordKeyboardMacroKeyEx();
    Library lib;
    auto grabbed = lib.get<int (*)()>("KeytapGrabbedKeyboards");
    ASSERT_NE(grabbed, nullptr);

    type(XK_b);
    type(XK_Delete);
    ASSERT_TRUE(loop.pumpUntil([&] { return keys.size() >= 4; }));
    EXPECT_EQ(keys, (std::vector<std::string>{"66/1/0 B Down", "66/0/0 B Up", "46/1/1 DEL Down",
                                              "46/0/1 DEL Up"}));
    // Xvfb's own keyboard device is held while a hook that swallows is on, and let go after.
    EXPECT_TRUE(loop.pumpUntil([&] { return grabbed() >= 1; }));
    // Stopping must let go of every grab at once: grabbed() is read again without pumping.
    hook.StopRecordKeyboardMacroKeyEx();
    EXPECT_EQ(grabbed(), 0);
}

// The library may grab the keyboard only when no key is held, so the grab comes after Shift,
// pressed before the hook started, goes up.
TEST_F(OnXvfb, GrabWaitsUntilNoKeyIsHeld) {
    HookLibrary::SetLibraryFile({});
    TestLoop loop;
    TuiHook hook(loop);
    ASSERT_TRUE(hook.DLLLoaded());
    int releases = 0;
    // Counts releases only (state 0), so presses leave the counter alone.
    hook.OnHookKeyboardAllKey = [&](int, int state, int, bool&, int) { releases += state == 0; };
    Library lib;
    auto grabbed = lib.get<int (*)()>("KeytapGrabbedKeyboards");
    ASSERT_NE(grabbed, nullptr);

    const KeyCode shift = XKeysymToKeycode(typist_, XK_Shift_L);
    XTestFakeKeyEvent(typist_, shift, True, CurrentTime);
    XSync(typist_, False);
    hook.StartHookKeyboard();  // with an all-key handler: a mode that may swallow
    type(XK_a);  // a full key stroke while Shift is still held: no grab yet
    // The first release is that of a; Shift is still down, so no grab may exist yet.
    ASSERT_TRUE(loop.pumpUntil([&] { return releases == 1; }));
    EXPECT_EQ(grabbed(), 0);

    XTestFakeKeyEvent(typist_, shift, False, CurrentTime);
    XSync(typist_, False);
    // Shift's release is the second one; with no key held, the grab must follow.
    ASSERT_TRUE(loop.pumpUntil([&] { return releases == 2; }));
    EXPECT_TRUE(loop.pumpUntil([&] { return grabbed() >= 1; }));
}

// A server that goes away under enabled hooks must not end the process: dispatch and disable must
// still return, and hooks must enable again on the shared server.
TEST_F(OnXvfb, ServerGoingAwayEndsCaptureNotTheProgram) {
    // A server of this test's own, so stopping it leaves the suite's shared server running.
    Xvfb own;
    ASSERT_EQ(own.start(), "");
    const std::string shared = server_->display();
    ::setenv("DISPLAY", own.display().c_str(), 1);
    // Loaded while DISPLAY names the own server, so enabling connects there.
    Library lib;
    std::vector<Seen> seen;
    ASSERT_EQ(lib.get<KeytapEnableFn>("EnableKeyboardHook")(&record, &seen, 0), 1);
    ASSERT_EQ(lib.get<KeytapEnableFn>("EnableMouseHook")(&record, &seen, 0), 1);
    own.stop();
    // Dispatch is called directly after the server is gone, without waiting on the descriptor.
    lib.get<KeytapDispatchFn>("KeytapDispatch")();
    lib.get<KeytapDisableFn>("DisableKeyboardHook")();
    lib.get<KeytapDisableFn>("DisableMouseHook")();
    ::setenv("DISPLAY", shared.c_str(), 1);
    // Capture starts afresh on a server that is there.
    ASSERT_EQ(lib.get<KeytapEnableFn>("EnableKeyboardHook")(&record, &seen, 0), 1);
    // Only the keyboard hook is back on, so c gives two records, its press and release.
    type(XK_c);
    TestLoop loop;
    // The descriptor is fetched after re-enabling, not reused from before the server went away.
    loop.watchFd(lib.get<KeytapEventFdFn>("KeytapEventFd")(), lib.get<KeytapDispatchFn>("KeytapDispatch"));
    EXPECT_TRUE(loop.pumpUntil([&] { return seen.size() >= 2; }));
    lib.get<KeytapDisableFn>("DisableKeyboardHook")();
}

// Assumes no server on :65001: the descriptor is -1, both enables return 0, disabling and dispatch
// still return, and the callback never runs.
TEST(WithoutDisplay, EnablingFailsCleanly) {
    ::setenv("DISPLAY", ":65001", 1);
    Library lib;
    ASSERT_NE(lib.handle, nullptr) << ::dlerror();
    std::vector<Seen> seen;
    EXPECT_EQ(lib.get<KeytapEventFdFn>("KeytapEventFd")(), -1);
    EXPECT_EQ(lib.get<KeytapEnableFn>("EnableKeyboardHook")(&record, &seen, 0), 0);
    EXPECT_EQ(lib.get<KeytapEnableFn>("EnableMouseHook")(&record, &seen, 0), 0);
    lib.get<KeytapDisableFn>("DisableKeyboardHook")();
    lib.get<KeytapDisableFn>("DisableMouseHook")();
    lib.get<KeytapDispatchFn>("KeytapDispatch")();
    EXPECT_TRUE(seen.empty());
}
