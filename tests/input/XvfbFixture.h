// An Xvfb server of the test process's own, the typing connection, and another X client with a
// focused window that reports the keys and buttons reaching it.
#pragma once

#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "TestLoop.h"
#include "common/input/uiHook.h"

// Last: the X headers define macros (None, Bool) that other headers use as names.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace xvfbtest {

// An Xvfb of its own on a free display number (-displayfd picks one and reports it).
class Xvfb {
public:
    ~Xvfb() { stop(); }

    // Empty on success, else why there is no server.
    std::string start() {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return "pipe failed";
        int execError[2];  // carries errno when exec fails
        if (::pipe2(execError, O_CLOEXEC) != 0) return "pipe failed";
        const pid_t parent = ::getpid();
        pid_ = ::fork();
        if (pid_ == 0) {
            // The server goes with the test process, however that ends.
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (::getppid() != parent) ::_exit(1);
            if (fds[1] == 3) ::fcntl(3, F_SETFD, 0);
            else ::dup2(fds[1], 3);
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 2);
            const char* argv[] = {"Xvfb", "-displayfd", "3", "-screen", "0", "800x600x24",
                                  "-nolisten", "tcp", "-noreset", nullptr};
            ::execvp("Xvfb", const_cast<char**>(argv));
            const int e = errno;
            [[maybe_unused]] auto n = ::write(execError[1], &e, sizeof e);
            ::_exit(127);
        }
        ::close(fds[1]);
        ::close(execError[1]);
        int e = 0;
        const bool execFailed = pid_ > 0 && ::read(execError[0], &e, sizeof e) == sizeof e;
        ::close(execError[0]);
        if (pid_ < 0 || execFailed) {
            ::close(fds[0]);
            if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
            pid_ = -1;
            return e == ENOENT ? "Xvfb is not installed" : "Xvfb could not be started";
        }
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        char c = 0;
        while (::poll(&p, 1, 15000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(fds[0]);
        if (number.empty()) return "Xvfb did not report its display";
        display_ = ":" + number;
        return {};
    }

    void stop() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
    }

    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

struct Library {
    void* handle = ::dlopen(KEYTAP_PATH, RTLD_NOW | RTLD_LOCAL);
    template <class Fn>
    Fn get(const char* name) { return reinterpret_cast<Fn>(::dlsym(handle, name)); }
};

// Another program on the desktop: a focused window; what reaches it reads "a down", "a up",
// "button1 down", ...
class Receiver {
public:
    Receiver() {
        dpy_ = XOpenDisplay(nullptr);
        if (dpy_ == nullptr) return;
        win_ = XCreateSimpleWindow(dpy_, DefaultRootWindow(dpy_), 0, 0, 200, 200, 0, 0, 0);
        XSelectInput(dpy_, win_, KeyPressMask | KeyReleaseMask | ButtonPressMask |
                                     ButtonReleaseMask | StructureNotifyMask);
        XMapRaised(dpy_, win_);
        XEvent ev;
        do XWindowEvent(dpy_, win_, StructureNotifyMask, &ev);
        while (ev.type != MapNotify);
        XSetInputFocus(dpy_, win_, RevertToPointerRoot, CurrentTime);
        XSync(dpy_, False);
    }
    ~Receiver() {
        if (dpy_ != nullptr) XCloseDisplay(dpy_);
    }
    bool ok() const { return dpy_ != nullptr; }

    // Takes in what has arrived, waiting up to `wait` for it.
    void read(std::chrono::milliseconds wait) {
        pollfd p{ConnectionNumber(dpy_), POLLIN, 0};
        if (XPending(dpy_) == 0) ::poll(&p, 1, static_cast<int>(wait.count()));
        while (XPending(dpy_) > 0) {
            XEvent ev;
            XNextEvent(dpy_, &ev);
            if (ev.type == KeyPress || ev.type == KeyRelease) {
                const KeySym sym = XkbKeycodeToKeysym(dpy_, static_cast<KeyCode>(ev.xkey.keycode), 0, 0);
                const char* name = XKeysymToString(sym);
                got.push_back(std::string(name != nullptr ? name : "?") +
                              (ev.type == KeyPress ? " down" : " up"));
            } else if (ev.type == ButtonPress || ev.type == ButtonRelease) {
                got.push_back("button" + std::to_string(ev.xbutton.button) +
                              (ev.type == ButtonPress ? " down" : " up"));
            }
        }
    }
    bool has(const std::string& what) const {
        for (const std::string& g : got)
            if (g == what) return true;
        return false;
    }

    std::vector<std::string> got;

private:
    Display* dpy_ = nullptr;
    Window win_ = 0;
};

class OnXvfb : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server_ = new Xvfb;
        why_ = server_->start();
        if (why_.empty()) ::setenv("DISPLAY", server_->display().c_str(), 1);
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override {
        if (why_ == "Xvfb is not installed") GTEST_SKIP() << why_;
        ASSERT_TRUE(why_.empty()) << why_;
        ::setenv("DISPLAY", server_->display().c_str(), 1);
        typist_ = XOpenDisplay(nullptr);
        ASSERT_NE(typist_, nullptr);
        // Opened before any grab: the server refuses to open a grabbed device.
        keyboard_ = openPhysical(XISlaveKeyboard);
        mouse_ = openPhysical(XISlavePointer);
    }
    void TearDown() override {
        if (keyboard_ != nullptr) XCloseDevice(typist_, keyboard_);
        if (mouse_ != nullptr) XCloseDevice(typist_, mouse_);
        if (typist_ != nullptr) XCloseDisplay(typist_);
    }

    // A key stroke through XTest's own device (never grabbed by the library).
    void type(KeySym sym) {
        const KeyCode code = XKeysymToKeycode(typist_, sym);
        XTestFakeKeyEvent(typist_, code, True, CurrentTime);
        XTestFakeKeyEvent(typist_, code, False, CurrentTime);
        XSync(typist_, False);
    }

    // A key on Xvfb's own keyboard device: what a user types, which the library grabs.
    void hit(KeySym sym, bool press) {
        ASSERT_NE(keyboard_, nullptr);
        XTestFakeDeviceKeyEvent(typist_, keyboard_, XKeysymToKeycode(typist_, sym),
                                press ? True : False, nullptr, 0, CurrentTime);
        XSync(typist_, False);
    }
    // A button on Xvfb's own mouse device (not injected, unlike XTest's own).
    void press(unsigned button, bool down) {
        ASSERT_NE(mouse_, nullptr);
        XTestFakeDeviceButtonEvent(typist_, mouse_, button, down ? True : False, nullptr, 0, CurrentTime);
        XSync(typist_, False);
    }
    void stroke(KeySym sym) {
        hit(sym, true);
        hit(sym, false);
    }

    // Pumps the host's loop (when given) and reads the receiver until done() holds.
    static bool until(TestLoop* loop, Receiver& r, const std::function<bool()>& done,
                      std::chrono::milliseconds deadline = std::chrono::seconds(10)) {
        const auto end = std::chrono::steady_clock::now() + deadline;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            if (loop != nullptr) loop->pump();
            r.read(std::chrono::milliseconds(10));
        }
        return true;
    }

    inline static Xvfb* server_ = nullptr;
    inline static std::string why_;
    Display* typist_ = nullptr;

private:
    XDevice* openPhysical(int use) {
        int count = 0;
        XIDeviceInfo* info = XIQueryDevice(typist_, XIAllDevices, &count);
        XID id = 0;
        for (int i = 0; i < count && id == 0; ++i)
            if (info[i].use == use && std::strstr(info[i].name, "XTEST") == nullptr)
                id = static_cast<XID>(info[i].deviceid);
        if (info != nullptr) XIFreeDeviceInfo(info);
        return id != 0 ? XOpenDevice(typist_, id) : nullptr;
    }
    XDevice* keyboard_ = nullptr;
    XDevice* mouse_ = nullptr;
};

}  // namespace xvfbtest
