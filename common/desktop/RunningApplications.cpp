/*
 * Lists candidate application names for the desktop. It first takes the WM_CLASS class of each
 * window in the root window's _NET_CLIENT_LIST, read over a fresh xcb connection. When that yields
 * nothing, it takes the executables of the processes InThisSession accepts. Either list then goes
 * through a case-insensitive sort, a pass that drops neighbours SameApplication treats as one, and
 * a filter.
 */
#include "common/desktop/RunningApplications.h"
#include "common/desktop/SessionProcess.h"

#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/storage/MonitorSettings.h"
#include "common/desktop/FocusedApplication.h"

namespace orn {

namespace {

// Asks for up to 16384 32-bit units from offset 0. A reply with format 0 means the property is
// missing or of another type, and leaves the result empty. The reply is freed in every case.
std::vector<std::uint8_t> property(xcb_connection_t* c, xcb_window_t w, xcb_atom_t atom, xcb_atom_t type) {
    xcb_get_property_reply_t* r = xcb_get_property_reply(c, xcb_get_property(c, 0, w, atom, type, 0, 16384), nullptr);
    std::vector<std::uint8_t> out;
    if (r && r->format != 0) {
        const auto* v = static_cast<const std::uint8_t*>(xcb_get_property_value(r));
        out.assign(v, v + xcb_get_property_value_length(r));  // in bytes
    }
    std::free(r);
    return out;
}

std::vector<std::string> windowClasses(const std::string& display) {
    std::vector<std::string> out;
    int screen = 0;
    // An empty name lets xcb use $DISPLAY. xcb_connect returns a connection object even when it
    // fails, and that object must still be disconnected.
    xcb_connection_t* c = xcb_connect(display.empty() ? nullptr : display.c_str(), &screen);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return out;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    // Steps to the screen number xcb_connect reported, e.g. screen 1 for ":0.1". If it.rem is 0
    // afterwards, the screen does not exist and the lookup is skipped.
    for (int i = 0; i < screen && it.rem; ++i) xcb_screen_next(&it);
    const char* name = "_NET_CLIENT_LIST";
    xcb_intern_atom_reply_t* a =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    if (it.rem && a && a->atom != XCB_ATOM_NONE) {
        const auto list = property(c, it.data->root, a->atom, XCB_ATOM_WINDOW);
        // Each window id is 4 bytes in the client's byte order. A trailing partial entry is
        // ignored.
        for (std::size_t i = 0; i + 4 <= list.size(); i += 4) {
            xcb_window_t w = 0;
            std::memcpy(&w, list.data() + i, 4);
            const auto cls = property(c, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
            // "instance\0class\0": the class is the application's desktop identity.
            const std::string text(cls.begin(), cls.end());
            const auto split = text.find('\0');
            if (split == std::string::npos) continue;
            // Takes the text between the first and second NUL. With no second NUL, find gives npos
            // and substr keeps the rest, e.g. "xterm\0XTerm" yields "XTerm".
            const std::string klass = text.substr(split + 1, text.find('\0', split + 1) - split - 1);
            if (!klass.empty()) out.push_back(klass);
        }
    }
    std::free(a);
    xcb_disconnect(c);
    return out;
}

// Processes of this user started within this session (its session and display).
std::vector<std::string> sessionProcesses() {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator("/proc", ec)) {
        const std::string pid = e.path().filename().string();
        if (pid.empty() || !std::all_of(pid.begin(), pid.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
            continue;
        // Directory entries that are not all digits, such as "self", are skipped before
        // conversion.
        const auto id = static_cast<pid_t>(std::stol(pid));
        if (!InThisSession(id)) continue;
        std::string exe = ExecutableOfProcess(id);
        if (!exe.empty()) out.push_back(std::move(exe));
    }
    return out;
}

}  // namespace

std::vector<std::string> RunningApplications(const std::string& display) {
    std::vector<std::string> all = windowClasses(display);
    // Processes are used only when no classed window was listed at all, which includes the case
    // where no X display could be opened.
    if (all.empty()) all = sessionProcesses();
    std::sort(all.begin(), all.end(), [](const std::string& a, const std::string& b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
            return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
        });
    });
    // std::unique compares neighbours only, so it runs after the case-insensitive sort. The first
    // name of each run is kept.
    all.erase(std::unique(all.begin(), all.end(), [](const std::string& a, const std::string& b) { return SameApplication(a, b); }),
              all.end());
    // Drops every name for which CheckApplicationName returns a value rather than an empty
    // optional.
    std::erase_if(all, [](const std::string& a) { return CheckApplicationName(a).has_value(); });
    return all;
}

}  // namespace orn
