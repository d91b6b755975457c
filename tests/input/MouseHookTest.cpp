// Mouse macro recording and mouse notifications through the scriptable library.
#include "ScriptedHook.h"

using namespace orn;
using Strings = std::vector<std::string>;

namespace {

class MouseRecording : public ScriptedHook {
protected:
    void SetUp() override {
        ScriptedHook::SetUp();
        hook->OnRecordMouseMacroKey = [this](int type, TMouseButtons button, int state, int x, int y,
                                             TDateTime, const std::string& text,
                                             const std::string& stateText,
                                             const TMouseMacroKeyList&) {
            raised.push_back(std::to_string(type) + ":" + std::to_string(button) + ":" +
                             std::to_string(state) + "@" + std::to_string(x) + "," +
                             std::to_string(y) + " " + text + " " + stateText);
        };
        hook->RecordMouseMacro();
    }
    Strings raised;
};

}  // namespace

TEST_F(MouseRecording, ButtonsWheelAndDelays) {
    EXPECT_EQ(mouse(WM_LBUTTONDOWN, 10, 20, 0, 1000), 0);  // never swallowed
    mouse(WM_LBUTTONUP, 10, 20, 0, 1080);
    mouse(WM_MOUSEWHEEL, 11, 21, -120, 1100);  // towards the user
    mouse(WM_MOUSEWHEEL, 11, 21, 120, 1100);
    mouse(WM_XBUTTONDOWN, 12, 22, 1, 1200);
    mouse(WM_XBUTTONUP, 12, 22, 2, 1201);
    EXPECT_EQ(raised, (Strings{
                          "1:1:1@10,20 Mouse Click Down",
                          "0:0:0@10,20 80 ms", "1:1:0@10,20 Mouse Click Up",
                          "0:0:0@11,21 20 ms", "1:7:1@11,21 Wheel Down(Mouse) Down",
                          "0:0:0@11,21 0 ms", "1:6:1@11,21 Wheel up(Mouse) Down",
                          "0:0:0@12,22 100 ms", "1:4:1@12,22 Backward(Mouse)  Down",
                          "0:0:0@12,22 1 ms", "1:5:0@12,22 Forward(Mouse) Up",
                      }));
    const TMOUSEMACROKEY& delay = hook->MouseMacroKeyList().Objects(1)->FMOUSEMacroKey;
    EXPECT_EQ(delay.nKeyType, 0);
    EXPECT_EQ(delay.TimeValue, 80);
    EXPECT_EQ(hook->MouseMacroKeyList().Objects(4)->FMOUSEMacroKey.MouseButton, WHEELDOWN);

    Strings handed;
    hook->OnStopRecordMouseMacroKey = [&](const TMouseMacroKeyList& list) {
        for (const auto& item : list) handed.push_back(item.Text);
    };
    hook->StopRecordMouseMacro();
    EXPECT_EQ(handed.size(), 11u);
    EXPECT_EQ(handed.back(), "10");
    EXPECT_EQ(mouse(WM_LBUTTONDOWN, 0, 0, 0, 2000), kNotTaken);
}

TEST_F(MouseRecording, MovesGiveDelaysOnlyInjectedAndOlderEventsAreSkipped) {
    mouse(WM_MOUSEMOVE, 1, 1, 0, 500);
    mouse(WM_RBUTTONDOWN, 2, 2, 0, 520, true);   // injected: ignored
    mouse(WM_MOUSEMOVE, 3, 3, 0, 530);
    mouse(WM_MBUTTONDOWN, 4, 4, 0, 400);         // older: only moves the mark back
    mouse(WM_MBUTTONUP, 5, 5, 0, 470);
    EXPECT_EQ(raised, (Strings{"0:0:0@3,3 30 ms", "1:3:1@4,4 Mouse Middle Click Down",
                               "0:0:0@5,5 70 ms", "1:3:0@5,5 Mouse Middle Click Up"}));
}

TEST_F(MouseRecording, DelayIsCappedToItsSixteenBits) {
    mouse(WM_LBUTTONDOWN, 0, 0, 0, 100);
    mouse(WM_LBUTTONUP, 0, 0, 0, 100 + 70000);
    EXPECT_EQ(hook->MouseMacroKeyList().Objects(1)->FMOUSEMacroKey.TimeValue, 65535);
}

TEST_F(ScriptedHook, MouseNotification) {
    Strings all, buttons, moves;
    hook->OnHookMouseMove = [&](int x, int y, TDateTime t) {
        moves.push_back(std::to_string(x) + "," + std::to_string(y) + "@" +
                        std::to_string(static_cast<int>(t)));
    };
    hook->OnHookMouseAllButton = [&](TMouseButtons b, int state, std::int16_t ex, bool& blocked) {
        all.push_back(std::to_string(b) + ":" + std::to_string(state) + ":" + std::to_string(ex));
        blocked = b == RCLICK;
    };
    hook->OnHookMouseButton = [&](TMouseButtons b, int state, bool&) {
        buttons.push_back(std::to_string(b) + ":" + std::to_string(state));
    };
    auto detail = [](TMouseButtons button, std::initializer_list<TMouseButtonStates> states,
                     TMouseButtons modified) {
        auto o = std::make_unique<TMouseHookDetailObject>();
        o->Detail.MouseButton = button;
        for (auto s : states) o->Detail.MouseStateSet.set(s);
        o->Detail.ModifiedFunction = modified;
        return o;
    };
    // Applies to the left button going down, and is left at its own function: nothing reported.
    hook->AddMouseHookObject(detail(LCLICK, {LBUTTONDOWN}, LCLICK));
    // Applies to X-button presses of buttons up to XCLICK5, remapped.
    hook->AddMouseHookObject(detail(XCLICK5, {XBUTTONDOWN, LBUTTONUP}, MCLICK));
    hook->StartHookMouse();

    EXPECT_EQ(mouse(WM_MOUSEMOVE, 7, 8, 0, 42), 0);
    EXPECT_EQ(mouse(WM_MOUSEMOVE, 9, 9, 0, 43, true), 0);   // injected move: no report
    EXPECT_EQ(mouse(WM_LBUTTONDOWN, 0, 0, 0, 50), 0);
    EXPECT_EQ(mouse(WM_LBUTTONUP, 0, 0, 0, 51), 0);         // second object applies
    // The handler asks to swallow; like the X11 library, the scriptable one passes mouse events
    // on regardless.
    EXPECT_EQ(mouse(WM_RBUTTONDOWN, 0, 0, 0, 52), 0);
    EXPECT_EQ(mouse(WM_XBUTTONDOWN, 0, 0, 2, 53), 0);
    EXPECT_EQ(mouse(WM_MOUSEWHEEL, 0, 0, -240, 54), 0);
    EXPECT_EQ(mouse(WM_XBUTTONDOWN, 0, 0, 1, 55, true), 0); // injected: ignored
    EXPECT_EQ(moves, (Strings{"7,8@42"}));
    EXPECT_EQ(all, (Strings{"1:1:0", "1:0:0", "2:1:0", "5:1:2", "7:1:-240"}));
    EXPECT_EQ(buttons, (Strings{"1:0", "5:1"}));
    hook->StopHookMouse();
    EXPECT_EQ(mouse(WM_LBUTTONDOWN, 0, 0, 0, 60), kNotTaken);
}

TEST(MouseButtons, Descriptions) {
    EXPECT_EQ(MouseButtonDescription(XCLICK4), "Backward(Mouse) ");
    EXPECT_EQ(MouseButtonDescription(WHEELDOWN), "Wheel Down(Mouse)");
    EXPECT_EQ(MouseButtonDescription(BUTTON_NONE), "");
    EXPECT_EQ(MouseButtonDescription(BUTTONX2), "");
    EXPECT_EQ(XBUTTONDOWN, 0x20B - 0x200);
    EXPECT_EQ(MOUSEHWHEEL, 0x20E - 0x200);
}
