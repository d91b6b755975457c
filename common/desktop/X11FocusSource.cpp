#include "common/desktop/X11FocusSource.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace orn {

namespace {

std::uint32_t internAtom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const std::uint32_t atom = r ? r->atom : static_cast<std::uint32_t>(XCB_ATOM_NONE);
    std::free(r);
    return atom;
}

// The property's bytes; empty when the window or the property is gone.
std::string property(xcb_connection_t* c, std::uint32_t window, std::uint32_t atom, std::uint32_t type) {
    xcb_get_property_reply_t* r = xcb_get_property_reply(c, xcb_get_property(c, 0, window, atom, type, 0, 1024), nullptr);
    std::string out;
    if (r && r->format != 0) {
        // The length is in bytes whatever the format.
        out.assign(static_cast<const char*>(xcb_get_property_value(r)),
                   static_cast<std::size_t>(xcb_get_property_value_length(r)));
    }
    std::free(r);
    return out;
}

std::uint32_t firstCardinal(const std::string& bytes) {
    std::uint32_t v = 0;
    if (bytes.size() >= sizeof v) std::memcpy(&v, bytes.data(), sizeof v);
    return v;
}

}  // namespace

std::unique_ptr<X11FocusSource> X11FocusSource::open(const std::string& display) {
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(display.empty() ? nullptr : display.c_str(), &screenNumber);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return nullptr;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber && it.rem; ++i) xcb_screen_next(&it);
    if (!it.rem) {
        xcb_disconnect(c);
        return nullptr;
    }
    std::unique_ptr<X11FocusSource> s(new X11FocusSource);
    s->c_ = c;
    s->root_ = it.data->root;
    s->activeAtom_ = internAtom(c, "_NET_ACTIVE_WINDOW");
    s->pidAtom_ = internAtom(c, "_NET_WM_PID");
    // Adds to the root's event mask of this connection only; other clients keep theirs.
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c, s->root_, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);
    return s;
}

X11FocusSource::~X11FocusSource() {
    if (c_) xcb_disconnect(c_);
}

int X11FocusSource::fd() const { return xcb_get_file_descriptor(c_); }

bool X11FocusSource::dispatch() {
    // The property reads are round trips: events that arrive meanwhile wait in xcb's queue, not
    // in the socket, so the owner's watch on fd() would never wake for them. Read until none
    // is left after the last report.
    for (;;) {
        bool activeChanged = false;
        while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
            if ((e->response_type & 0x7F) == XCB_PROPERTY_NOTIFY) {
                const auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(e);
                if (p->window == root_ && p->atom == activeAtom_) activeChanged = true;
            }
            std::free(e);
        }
        if (xcb_connection_has_error(c_)) return false;
        // A burst of changes read at once needs only the last one's answer.
        if (!activeChanged) return true;
        report();
    }
}

void X11FocusSource::reportCurrent() {
    report();
    // Changes queued during its reads are reported now, not at some unrelated later event.
    (void)dispatch();
}

void X11FocusSource::report() {
    const std::uint32_t window = firstCardinal(property(c_, root_, activeAtom_, XCB_ATOM_WINDOW));
    // The manager rewrites the property on many occasions; the same window is no change.
    if (window == lastWindow_) return;
    lastWindow_ = window;
    const FocusedApplication app = window ? applicationOf(window) : FocusedApplication{};
    if (OnFocus) OnFocus(app);
}

FocusedApplication X11FocusSource::applicationOf(std::uint32_t window) {
    FocusedApplication app;
    // WM_CLASS: "instance\0class\0".
    const std::string cls = property(c_, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
    const auto split = cls.find('\0');
    app.instance = cls.substr(0, split);
    if (split != std::string::npos) {
        const std::string rest = cls.substr(split + 1);
        app.windowClass = rest.substr(0, rest.find('\0'));
    }
    const std::uint32_t pid = firstCardinal(property(c_, window, pidAtom_, XCB_ATOM_CARDINAL));
    app.executable = ExecutableOfProcess(static_cast<pid_t>(pid));
    return app;
}

}  // namespace orn
