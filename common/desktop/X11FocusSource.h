// The focused application on an X11 display: the window manager's _NET_ACTIVE_WINDOW on the root
// window, followed through property-change events, and that window's WM_CLASS and _NET_WM_PID.
//
// Uses its own xcb connection: a window that closes between the event and the property reads
// gives an error reply to that read only, never a process-wide error handler.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "common/desktop/FocusSource.h"

struct xcb_connection_t;

namespace orn {

class X11FocusSource : public FocusSource {
public:
    // Null when the display (empty: $DISPLAY) cannot be opened.
    static std::unique_ptr<X11FocusSource> open(const std::string& display = {});
    ~X11FocusSource() override;

    int fd() const override;
    bool dispatch() override;
    void reportCurrent() override;

private:
    X11FocusSource() = default;
    void report();
    FocusedApplication applicationOf(std::uint32_t window);

    xcb_connection_t* c_ = nullptr;
    std::uint32_t root_ = 0;
    std::uint32_t activeAtom_ = 0;
    std::uint32_t pidAtom_ = 0;
    std::uint32_t lastWindow_ = 0xFFFFFFFFu;
};

}  // namespace orn
