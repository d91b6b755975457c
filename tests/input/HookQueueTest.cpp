// The queue between the capture side and the host's dispatch.
#include <gtest/gtest.h>

#include "keytap/HookQueue.h"

using namespace orn;
using orn::keytap::HookQueue;
using orn::keytap::QueuedEvent;

namespace {

void swallowAll(void*, std::int32_t, std::uint32_t, void*, bool* blocked) { *blocked = true; }

QueuedEvent keyEvent(std::uint32_t token) {
    QueuedEvent e;
    e.keyboard = true;
    e.message = WM_KEYDOWN;
    e.replayToken = token;
    return e;
}

}  // namespace

// Left in the queue, such a key would be handed out at the next dispatch after any later
// enable, and the library would replay it into whatever window has focus by then.
TEST(HookQueue, SwitchingAHookOffTakesItsWaitingEventsOutAtOnce) {
    HookQueue q;
    int context = 0;
    q.setKeyboard(&swallowAll, &context);
    ASSERT_TRUE(q.post(keyEvent(0x10141)));
    q.setKeyboard(nullptr, nullptr);
    q.setKeyboard(&swallowAll, &context);
    int handedOut = 0;
    q.dispatch([&](const QueuedEvent&, bool, bool) { ++handedOut; });
    EXPECT_EQ(handedOut, 0);
}

// Only a grabbing keyboard hook holds events back; mouse events and observing hooks pass on.
TEST(HookQueue, OnlyAKeyboardHookThatMaySwallowBlocks) {
    HookQueue q;
    int context = 0;
    q.setMouse(&swallowAll, &context);
    q.setKeyboard(&swallowAll, &context, /*observeOnly=*/true);
    QueuedEvent mouse;
    mouse.keyboard = false;
    mouse.message = WM_LBUTTONDOWN;
    q.post(mouse);
    q.post(keyEvent(0));
    std::vector<bool> blocked;
    auto after = [&](const QueuedEvent&, bool delivered, bool b) {
        EXPECT_TRUE(delivered);
        blocked.push_back(b);
    };
    q.dispatch(after);
    q.setKeyboard(&swallowAll, &context);
    q.post(keyEvent(0));
    q.dispatch(after);
    EXPECT_EQ(blocked, (std::vector<bool>{false, false, true}));
}

TEST(HookQueue, StaleKeysAreTakenInOrderOnlyOnceTheOldestIsDue) {
    HookQueue q;
    int context = 0;
    q.setKeyboard(&swallowAll, &context);
    EXPECT_FALSE(q.oldestReplayable());
    q.post(keyEvent(0));  // observed only (not grabbed): stays for the host
    q.post(keyEvent(0x10141));
    q.post(keyEvent(0x00141));
    const auto oldest = q.oldestReplayable();
    ASSERT_TRUE(oldest);
    std::vector<QueuedEvent> out;
    EXPECT_FALSE(q.takeStale(*oldest, out));
    EXPECT_TRUE(q.takeStale(*oldest + std::chrono::milliseconds(1), out));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].replayToken, 0x10141u);
    EXPECT_EQ(out[1].replayToken, 0x00141u);
    int left = 0;
    q.dispatch([&](const QueuedEvent&, bool, bool) { ++left; });
    EXPECT_EQ(left, 1);
}
