/*
 * Drives TuiHIDEvent against emulated mice with udev watching off, and checks which arrival,
 * remove and change callbacks fire and in what order. The fixture records each callback's name. It
 * dispatches only when the object's descriptor is readable, as an owner's poll loop would, so
 * every callback runs on the test thread.
 */
#include <gtest/gtest.h>

#include <poll.h>

#include <chrono>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "common/device/TuiHIDEvent.h"

namespace orn {
namespace {

using namespace std::chrono_literals;

class HidEvent : public test::EmuFixture {
protected:
    // Callback names in the order dispatch delivered them; tests compare and clear this list.
    std::vector<std::string> events;

    std::unique_ptr<TuiHIDEvent> make(std::chrono::milliseconds delay) {
        TuiHIDEvent::Options o;
        o.emuFolder = emuFolder;
        o.watchUdev = false;
        // Delays the single arrival raised after start; a test passes an hour to keep it out of
        // the way.
        o.startDelay = delay;
        auto e = std::make_unique<TuiHIDEvent>(o);
        e->OnDeviceArrival = [this](TuiHIDEvent&) { events.push_back("arrival"); };
        e->OnDeviceRemove = [this](TuiHIDEvent&) { events.push_back("remove"); };
        e->OnDeviceChange = [this](TuiHIDEvent&) { events.push_back("change"); };
        return e;
    }
    // Dispatches as the owner's loop would until `n` events came (or 5 s passed).
    void pumpUntil(TuiHIDEvent& e, std::size_t n) {
        const auto end = std::chrono::steady_clock::now() + 5s;
        while (events.size() < n && std::chrono::steady_clock::now() < end) {
            pollfd p{e.fd(), POLLIN, 0};
            // dispatch runs only when poll reports the descriptor readable within 100 ms; a quiet
            // object just loops until the deadline.
            if (::poll(&p, 1, 100) > 0) e.dispatch();
        }
    }
};

TEST_F(HidEvent, PostedChangeThenOneStartArrival) {
    auto e = make(50ms);
    EXPECT_TRUE(e->registered());
    pumpUntil(*e, 2);
    EXPECT_EQ(events, (std::vector<std::string>{"change", "arrival"}));
    // The start timer fires once only: nothing is pending afterwards.
    pollfd p{e->fd(), POLLIN, 0};
    // A zero timeout checks, without waiting, that the descriptor has nothing left to dispatch.
    EXPECT_EQ(::poll(&p, 1, 0), 0);
}

TEST_F(HidEvent, EmulatedMouseAppearingAndGoing) {
    // The hour-long delay holds back the start arrival, so the first pump takes only the posted
    // change before the mouse appears.
    auto e = make(std::chrono::hours(1));
    pumpUntil(*e, 1);
    events.clear();
    startMouse();
    pumpUntil(*e, 2);
    EXPECT_EQ(events, (std::vector<std::string>{"change", "arrival"}));
    events.clear();
    servers.clear();
    pumpUntil(*e, 2);
    EXPECT_EQ(events, (std::vector<std::string>{"change", "remove"}));
}

TEST_F(HidEvent, HandlerExceptionDoesNotStopLaterEvents) {
    auto e = make(10ms);
    std::vector<std::string> failures;
    // This throwing handler replaces the recorder, so only the later arrival reaches events, while
    // the exception goes to OnException.
    e->OnDeviceChange = [](TuiHIDEvent&) { throw std::runtime_error("boom"); };
    e->OnException = [&](std::exception_ptr p) {
        try {
            std::rethrow_exception(p);
        } catch (const std::exception& x) {
            failures.push_back(x.what());
        }
    };
    pumpUntil(*e, 1);
    EXPECT_EQ(failures, std::vector<std::string>{"boom"});
    EXPECT_EQ(events, std::vector<std::string>{"arrival"});
}

}  // namespace
}  // namespace orn
