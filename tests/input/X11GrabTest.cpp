// The real library's grab and replay under Xvfb: keys typed on Xvfb's own keyboard device, and
// another X client with the focus that shows what reaches the desktop.
#include "XvfbFixture.h"

using namespace orn;
using Strings = std::vector<std::string>;

namespace {

class Grab : public xvfbtest::OnXvfb {
protected:
    void SetUp() override {
        OnXvfb::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        HookLibrary::SetLibraryFile(KEYTAP_PATH);
        grabbed = lib.get<int (*)()>("KeytapGrabbedKeyboards");
        ASSERT_NE(grabbed, nullptr);
        ASSERT_TRUE(receiver.ok());
    }
    void TearDown() override {
        HookLibrary::SetLibraryFile({});
        HookLibrary::SetErrorReporter(nullptr);
        OnXvfb::TearDown();
    }

    xvfbtest::Library lib;
    int (*grabbed)() = nullptr;
    xvfbtest::Receiver receiver;
    TestLoop loop;
};

// Holds no handle of its own on the library, so the last component really unloads it.
class Unload : public xvfbtest::OnXvfb {
protected:
    void TearDown() override {
        HookLibrary::SetLibraryFile({});
        OnXvfb::TearDown();
    }
    TestLoop loop;
};

int gXErrors = 0;
int countXError(Display*, XErrorEvent*) {
    ++gXErrors;
    return 0;
}

}  // namespace

TEST_F(Grab, SwallowedKeysStayPassedKeysArriveReleasesOfSwallowedPressesAreDropped) {
    TuiHook hook(loop);
    ASSERT_TRUE(hook.DLLLoaded());
    Strings seen;
    hook.OnHookKeyboardAllKey = [&](int vk, int state, int, bool& blocked, int) {
        seen.push_back(std::to_string(vk) + "/" + std::to_string(state));
        blocked = vk == 'A' && state == 1;  // the press only
    };
    hook.StartHookKeyboard();
    ASSERT_TRUE(loop.pumpUntil([&] { return grabbed() >= 1; }));

    stroke(XK_a);
    stroke(XK_b);
    ASSERT_TRUE(until(&loop, receiver, [&] { return receiver.has("b up"); })) << receiver.got.size() << " seen " << seen.size() << " grabbed " << grabbed();
    EXPECT_EQ(receiver.got, (Strings{"b down", "b up"}));
    EXPECT_EQ(seen, (Strings{"65/1", "65/0", "66/1", "66/0"}));
}

TEST_F(Grab, KeysHeldByReplaysAreReleasedAtUngrab) {
    TuiHook hook(loop);
    ASSERT_TRUE(hook.DLLLoaded());
    hook.OnHookKeyboardAllKey = [](int, int, int, bool&, int) {};
    hook.StartHookKeyboard();
    ASSERT_TRUE(loop.pumpUntil([&] { return grabbed() >= 1; }));

    hit(XK_c, true);
    ASSERT_TRUE(until(&loop, receiver, [&] { return receiver.has("c down"); }));
    hook.StopHookKeyboard();  // c is still held on the keyboard
    EXPECT_TRUE(until(nullptr, receiver, [&] { return receiver.has("c up"); }));
    EXPECT_EQ(grabbed(), 0);
    hit(XK_c, false);
    ASSERT_GE(receiver.got.size(), 2u);
    EXPECT_EQ(Strings(receiver.got.begin(), receiver.got.begin() + 2), (Strings{"c down", "c up"}));
}

// A program that stops dispatching (hung, stopped in a debugger) must not take the user's
// keyboard with it.
TEST_F(Grab, HostThatStopsDispatchingLosesTheGrabAndKeysStillArrive) {
    TuiHook hook(loop);
    ASSERT_TRUE(hook.DLLLoaded());
    int recorded = 0;
    hook.OnRecordKeyboardMacroKeyEx = [&](int, int, int, int, TDateTime, int, const std::string&,
                                          const std::string&, const TMacroKeyList&) { ++recorded; };
    hook.RecordKeyboardMacroKeyEx();  // swallows every key while the host dispatches
    ASSERT_TRUE(loop.pumpUntil([&] { return grabbed() >= 1; }));

    // From here on the host does not dispatch.
    const auto typed = std::chrono::steady_clock::now();
    stroke(XK_d);
    ASSERT_TRUE(until(nullptr, receiver, [&] { return receiver.has("d up"); }));
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - typed);
    EXPECT_EQ(receiver.got, (Strings{"d down", "d up"}));
    EXPECT_GE(waited.count(), kKeytapDispatchBoundMs - 50);  // the host had its time first
    // The waiting keys go out just before the grab does, so the ungrab may trail "d up" a little.
    EXPECT_TRUE(until(nullptr, receiver, [&] { return grabbed() == 0; }));
    stroke(XK_e);  // no grab any more: straight to the desktop
    EXPECT_TRUE(until(nullptr, receiver, [&] { return receiver.has("e up"); }));
    EXPECT_EQ(recorded, 0);

    // Once the host dispatches again it gets the keyboards back.
    EXPECT_TRUE(loop.pumpUntil([&] { return grabbed() >= 1; }));
    hook.StopRecordKeyboardMacroKeyEx();
}

// Single-key capture never swallows, so it leaves the keyboards alone: its keys reach the
// desktop even while the program does not dispatch.
TEST_F(Grab, SingleKeyCaptureNeverGrabs) {
    TuiHook hook(loop);
    ASSERT_TRUE(hook.DLLLoaded());
    int seen = 0;
    hook.OnRecordKeyboardSingleKey = [&](int, int, int, int, const std::string&, bool& blocked) {
        ++seen;
        blocked = true;  // asked for, and not granted
    };
    hook.RecordKeyboardSingleKey();
    type(XK_x);  // once this is seen, the library has acted on the enable
    ASSERT_TRUE(loop.pumpUntil([&] { return seen == 2; }));
    EXPECT_EQ(grabbed(), 0);

    stroke(XK_f);
    EXPECT_TRUE(until(nullptr, receiver, [&] { return receiver.has("f up"); },
                      std::chrono::seconds(5)));
    EXPECT_TRUE(loop.pumpUntil([&] { return seen == 4; }));
    EXPECT_EQ(receiver.got, (Strings{"x down", "x up", "f down", "f up"}));
}

// A key still waiting when the recording stops is not replayed at the next dispatch of a later
// recording (it would land in whatever window has the focus by then).
TEST_F(Grab, KeysWaitingWhenTheHookStopsAreNotReplayedLater) {
    TuiHook hook(loop);
    ASSERT_TRUE(hook.DLLLoaded());
    hook.OnRecordKeyboardMacroKeyEx = [](int, int, int, int, TDateTime, int, const std::string&,
                                         const std::string&, const TMacroKeyList&) {};
    hook.RecordKeyboardMacroKeyEx();
    ASSERT_TRUE(loop.pumpUntil([&] { return grabbed() >= 1; }));
    hit(XK_g, true);  // the user holds g: its press waits for the host
    const int fd = lib.get<KeytapEventFdFn>("KeytapEventFd")();
    pollfd p{fd, POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 10000), 1);
    hook.StopRecordKeyboardMacroKeyEx();
    hook.RecordKeyboardMacroKeyEx();
    loop.pump();
    hook.StopRecordKeyboardMacroKeyEx();
    hit(XK_g, false);
    stroke(XK_h);  // no hook: straight to the receiver, after anything replayed before
    ASSERT_TRUE(until(&loop, receiver, [&] { return receiver.has("h up"); }));
    EXPECT_EQ(receiver.got, (Strings{"h down", "h up"}));
}

// Modifiers come from the server's key state: Ctrl held before the capture starts counts, Ctrl
// let go while no hook was on does not.
TEST_F(Grab, ModifiersAreTheDesktopsKeyState) {
    TuiHook hook(loop);
    ASSERT_TRUE(hook.DLLLoaded());
    Strings combos;
    hook.OnRecordKeyboardComboKey = [&](int, int, int, int, int mod, const std::string& text) {
        combos.push_back(std::to_string(mod) + " " + text);
    };
    const KeyCode ctrl = XKeysymToKeycode(typist_, XK_Control_L);
    XTestFakeKeyEvent(typist_, ctrl, True, CurrentTime);
    XSync(typist_, False);
    hook.RecordKeyboardComboKey();
    type(XK_c);
    ASSERT_TRUE(loop.pumpUntil([&] { return combos.size() == 1; }));
    hook.StopRecordKeyboardComboKey();
    XTestFakeKeyEvent(typist_, ctrl, False, CurrentTime);
    XSync(typist_, False);
    hook.RecordKeyboardComboKey();
    type(XK_v);
    ASSERT_TRUE(loop.pumpUntil([&] { return combos.size() == 2; }));
    hook.StopRecordKeyboardComboKey();
    EXPECT_EQ(combos, (Strings{"2 Ctrl+C", "0 V"}));
}

// The library never swallows mouse events, whatever its callback asks.
TEST_F(Grab, MouseButtonsReachTheDesktopEvenWhenTheCallbackAsksToSwallow) {
    TuiHook hook(loop);
    ASSERT_TRUE(hook.DLLLoaded());
    int asked = 0;
    hook.OnHookMouseAllButton = [&](TMouseButtons, int, std::int16_t, bool& blocked) {
        ++asked;
        blocked = true;
    };
    hook.StartHookMouse();
    XTestFakeMotionEvent(typist_, -1, 50, 50, CurrentTime);  // over the receiver's window
    press(1, true);
    press(1, false);
    ASSERT_TRUE(until(&loop, receiver, [&] { return asked == 2 && receiver.has("button1 up"); })) << asked << " " << receiver.got.size();
    EXPECT_EQ(receiver.got, (Strings{"button1 down", "button1 up"}));
}

// The library installs X error handlers for the whole process; after it is unloaded (and
// loaded again) the next X error of the program must still reach the program's own handler.
TEST_F(Unload, LoadUnloadLoadThenAnXErrorDoesNotCrash) {
    HookLibrary::SetLibraryFile(KEYTAP_PATH);
    gXErrors = 0;
    const XErrorHandler before = XSetErrorHandler(&countXError);
    for (int round = 0; round < 2; ++round) {
        TuiHook hook(loop);
        ASSERT_TRUE(hook.DLLLoaded()) << round;
        int seen = 0;
        hook.OnRecordKeyboardSingleKey = [&](int, int, int, int, const std::string&, bool&) { ++seen; };
        hook.RecordKeyboardSingleKey();
        type(XK_q);
        ASSERT_TRUE(loop.pumpUntil([&] { return seen == 2; })) << round;
    }  // the last component unloads the library
    XMapWindow(typist_, 0x3ffffff);  // no such window
    XSync(typist_, False);
    EXPECT_EQ(gXErrors, 1);
    XSetErrorHandler(before);
}

// On a Wayland session the X display is XWayland's, which sees no keys while native windows have
// focus: the library says so instead of capturing, and nothing is reported as missing.
TEST_F(Grab, XWaylandDisplayIsNotCaptured) {
    XIAddMasterInfo add{};
    add.type = XIAddMaster;
    add.name = const_cast<char*>("xwayland-keyboard:9");
    add.send_core = True;
    add.enable = True;
    XIChangeHierarchy(typist_, reinterpret_cast<XIAnyHierarchyChangeInfo*>(&add), 1);
    XSync(typist_, False);

    auto desktop = lib.get<KeytapDesktopFn>("KeytapDesktopState");
    EXPECT_NE(desktop, nullptr);
    if (desktop != nullptr) {
        EXPECT_EQ(desktop(), KEYTAP_DESKTOP_WAYLAND);
    }
    EXPECT_EQ(lib.get<KeytapEventFdFn>("KeytapEventFd")(), -1);
    Strings reports;
    HookLibrary::SetErrorReporter([&](const std::string& text, const std::string&) { reports.push_back(text); });
    {
        TuiHook hook(loop);
        EXPECT_FALSE(hook.DLLLoaded());
    }
    EXPECT_TRUE(reports.empty());

    int count = 0;
    XIDeviceInfo* info = XIQueryDevice(typist_, XIAllMasterDevices, &count);
    for (int i = 0; i < count; ++i) {
        if (info[i].use != XIMasterPointer || std::strncmp(info[i].name, "xwayland-", 9) != 0) continue;
        XIRemoveMasterInfo remove{};
        remove.type = XIRemoveMaster;
        remove.deviceid = info[i].deviceid;
        remove.return_mode = XIFloating;
        XIChangeHierarchy(typist_, reinterpret_cast<XIAnyHierarchyChangeInfo*>(&remove), 1);
    }
    XIFreeDeviceInfo(info);
    XSync(typist_, False);
    EXPECT_EQ(lib.get<KeytapEventFdFn>("KeytapEventFd")() >= 0, true);
}
