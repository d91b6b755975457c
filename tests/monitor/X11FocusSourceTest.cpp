// The X11 focus source on an Xvfb of the test's own, with a stand-in window manager that sets the
// root's _NET_ACTIVE_WINDOW from another connection and thread, as a real one does.
#include <gtest/gtest.h>

#include <poll.h>
#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "common/desktop/X11FocusSource.h"
#include "tests/input/Xvfb.h"

namespace orn {
namespace {

using namespace std::chrono_literals;

// The window manager's side: two windows of known classes, made active in turn.
class StandInManager {
public:
    explicit StandInManager(const std::string& display) {
        c_ = xcb_connect(display.c_str(), nullptr);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        root_ = screen->root;
        const char* name = "_NET_ACTIVE_WINDOW";
        xcb_intern_atom_reply_t* r =
            xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
        active_ = r->atom;
        std::free(r);
        alpha = window(screen, "alpha\0Alpha", 12);
        beta = window(screen, "beta\0Beta", 10);
        sync();
    }
    ~StandInManager() { xcb_disconnect(c_); }

    void activate(std::uint32_t w) {
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, root_, active_, XCB_ATOM_WINDOW, 32, 1, &w);
        sync();  // the server has sent the change before the next one
    }

    std::uint32_t alpha = 0;
    std::uint32_t beta = 0;

private:
    std::uint32_t window(const xcb_screen_t* screen, const char* cls, std::uint32_t length) {
        const std::uint32_t w = xcb_generate_id(c_);
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, w, root_, 0, 0, 10, 10, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          screen->root_visual, 0, nullptr);
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, length, cls);
        return w;
    }
    void sync() { std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }

    xcb_connection_t* c_ = nullptr;
    std::uint32_t root_ = 0;
    std::uint32_t active_ = 0;
};

TEST(X11FocusSource, BackToBackChangesAreAllSeen) {
    test::Xvfb server;
    const std::string why = server.start();
    if (why == "Xvfb is not installed") GTEST_SKIP() << why;
    ASSERT_EQ(why, "");
    StandInManager manager(server.display());
    auto source = X11FocusSource::open(server.display());
    ASSERT_NE(source, nullptr);

    std::mutex m;
    std::string last;
    int reports = 0;
    source->OnFocus = [&](const FocusedApplication& app) {
        std::lock_guard lock(m);
        last = app.windowClass;
        ++reports;
    };
    auto lastSeen = [&] {
        std::lock_guard lock(m);
        return last;
    };

    // The owner's loop, as the monitor's socket watch: dispatch only when the socket has data.
    std::atomic<bool> stop{false};
    std::thread owner([&] {
        while (!stop) {
            pollfd p{source->fd(), POLLIN, 0};
            if (::poll(&p, 1, 50) > 0 && !source->dispatch()) return;
        }
    });

    int lost = 0;
    constexpr int kRounds = 100;
    for (int round = 0; round < kRounds; ++round) {
        manager.activate(manager.alpha);
        manager.activate(manager.beta);
        // Seen, however long the loaded machine takes; a lost change never shows.
        const auto end = std::chrono::steady_clock::now() + 3s;
        while (lastSeen() != "Beta" && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(2ms);
        if (lastSeen() != "Beta") ++lost;
    }
    stop = true;
    owner.join();
    EXPECT_EQ(lost, 0) << "of " << kRounds << " rounds ended on the wrong window";
}

TEST(X11FocusSource, ReportCurrentNamesTheActiveWindowAndSkipsRepeats) {
    test::Xvfb server;
    const std::string why = server.start();
    if (why == "Xvfb is not installed") GTEST_SKIP() << why;
    ASSERT_EQ(why, "");
    StandInManager manager(server.display());
    manager.activate(manager.alpha);
    auto source = X11FocusSource::open(server.display());
    ASSERT_NE(source, nullptr);
    std::vector<FocusedApplication> seen;
    source->OnFocus = [&](const FocusedApplication& app) { seen.push_back(app); };
    source->reportCurrent();
    source->reportCurrent();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].windowClass, "Alpha");
    EXPECT_EQ(seen[0].instance, "alpha");
}

}  // namespace
}  // namespace orn
