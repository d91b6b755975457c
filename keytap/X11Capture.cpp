#include "keytap/X11Capture.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "keytap/XKeyMap.h"

namespace orn::keytap {

namespace {

// Errors on our own connection (a device that vanished before a grab) are expected and must not
// end the host program; errors of other connections go to the handler that was there before.
std::atomic<Display*> gOwnDisplay{nullptr};
XErrorHandler gPreviousHandler = nullptr;

int onXError(Display* dpy, XErrorEvent* ev) {
    if (dpy == gOwnDisplay.load()) return 0;
    return gPreviousHandler != nullptr ? gPreviousHandler(dpy, ev) : 0;
}

// A lost server ends our capture, never the host program: for our connection neither handler
// exits. Xlib cannot be used on such a connection again, not even to close it.
XIOErrorHandler gPreviousIOHandler = nullptr;
std::atomic<bool> gLost{false};

int onXIOError(Display* dpy) {
    if (dpy == gOwnDisplay.load()) {
        gLost = true;
        return 0;
    }
    return gPreviousIOHandler != nullptr ? gPreviousIOHandler(dpy) : 0;
}

void keepRunning(Display*, void*) {}

void installErrorHandler() {
    static std::once_flag once;
    std::call_once(once, [] {
        gPreviousHandler = XSetErrorHandler(onXError);
        gPreviousIOHandler = XSetIOErrorHandler(onXIOError);
    });
}

bool queryXInput(Display* dpy, int& opcode) {
    int event = 0, error = 0;
    if (!XQueryExtension(dpy, "XInputExtension", &opcode, &event, &error)) return false;
    int major = 2, minor = 2;  // 2.1+ delivers raw events whatever grabs are active
    return XIQueryVersion(dpy, &major, &minor) == Success && (major > 2 || minor >= 1);
}

std::uint32_t wheelData(int delta) {
    return static_cast<std::uint32_t>(static_cast<std::uint16_t>(static_cast<std::int16_t>(delta)))
           << 16;
}

// XWayland names its input devices "xwayland-pointer:N", "xwayland-keyboard:N", ...
bool servesXWayland(Display* dpy) {
    int count = 0;
    XIDeviceInfo* info = XIQueryDevice(dpy, XIAllDevices, &count);
    bool found = false;
    for (int i = 0; i < count && !found; ++i)
        found = info[i].name != nullptr && std::strncmp(info[i].name, "xwayland-", 9) == 0;
    if (info != nullptr) XIFreeDeviceInfo(info);
    return found;
}

}  // namespace

int X11Capture::desktopState() {
    Display* dpy = XOpenDisplay(nullptr);
    if (dpy == nullptr) return KEYTAP_DESKTOP_NO_DISPLAY;
    int opcode = 0;
    int state = KEYTAP_DESKTOP_NO_DISPLAY;
    if (queryXInput(dpy, opcode)) state = servesXWayland(dpy) ? KEYTAP_DESKTOP_WAYLAND : KEYTAP_DESKTOP_X11;
    XCloseDisplay(dpy);
    return state;
}

bool X11Capture::start() {
    if (thread_.joinable()) {
        if (!gLost) return true;
        // The server went away: start over on whatever answers now, keeping the wanted grab.
        bool want = false;
        {
            std::lock_guard lock(mutex_);
            want = wantGrab_;
        }
        stop();
        std::lock_guard lock(mutex_);
        wantGrab_ = want;
    }
    Display* dpy = XOpenDisplay(nullptr);
    if (dpy == nullptr) return false;
    if (!queryXInput(dpy, xiOpcode_) || servesXWayland(dpy)) {
        XCloseDisplay(dpy);
        return false;
    }
    int ev = 0, err = 0, major = 0, minor = 0;
    haveXTest_ = XTestQueryExtension(dpy, &ev, &err, &major, &minor);
    installErrorHandler();
    XSetIOErrorExitHandler(dpy, keepRunning, nullptr);
    gLost = false;
    gOwnDisplay = dpy;
    dpy_ = dpy;

    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawKeyPress);
    XISetMask(bits, XI_RawKeyRelease);
    XISetMask(bits, XI_RawButtonPress);
    XISetMask(bits, XI_RawButtonRelease);
    XISetMask(bits, XI_RawMotion);
    XISetMask(bits, XI_HierarchyChanged);
    XIEventMask mask{XIAllDevices, sizeof bits, bits};
    XISelectEvents(dpy_, DefaultRootWindow(dpy_), &mask, 1);
    refreshDevices();
    // Selected before EnableKeyboardHook returns, so no later input is missed.
    XSync(dpy_, False);
    // Keys held before the capture starts count; from here on the raw events keep this current.
    char keys[32] = {};
    XQueryKeymap(dpy_, keys);
    for (unsigned code = 0; code < 256; ++code) keyDown_[code] = (keys[code / 8] >> (code % 8)) & 1;

    wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    {
        std::lock_guard lock(mutex_);
        quit_ = false;
    }
    thread_ = std::thread([this] { run(); });
    return true;
}

void X11Capture::stop() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    wake();
    thread_.join();
    // Closing the connection ends its grabs too.
    if (gLost) ::close(ConnectionNumber(dpy_));
    else XCloseDisplay(dpy_);
    gOwnDisplay = nullptr;
    dpy_ = nullptr;
    ::close(wakeFd_);
    wakeFd_ = -1;
    grabbing_ = false;
    waitingForIdle_ = false;
    grabbed_.clear();
    ownReplays_.clear();
    replayedDown_.clear();
    std::lock_guard lock(mutex_);
    wantGrab_ = false;
    stalled_ = false;
    replays_.clear();
    grabbedCount_ = 0;
}

void X11Capture::setKeyboardGrab(bool on) {
    {
        std::lock_guard lock(mutex_);
        wantGrab_ = on;
    }
    wake();
}

void X11Capture::hostDispatched() {
    {
        std::lock_guard lock(mutex_);
        if (!stalled_) return;
        stalled_ = false;
    }
    wake();
}

void X11Capture::replay(std::uint32_t token) {
    {
        std::lock_guard lock(mutex_);
        replays_.push_back(token);
    }
    wake();
}

int X11Capture::grabbedCount() const {
    std::lock_guard lock(mutex_);
    return grabbedCount_;
}

void X11Capture::wake() {
    if (wakeFd_ < 0) return;
    const std::uint64_t one = 1;
    [[maybe_unused]] auto n = ::write(wakeFd_, &one, sizeof one);
}

void X11Capture::run() {
    const int xfd = ConnectionNumber(dpy_);
    for (;;) {
        applyCommands();  // also when quitting: replays and the release of the grab still go out
        {
            std::lock_guard lock(mutex_);
            if (quit_) break;
        }
        while (!gLost && XPending(dpy_) > 0) {
            XEvent ev;
            XNextEvent(dpy_, &ev);
            if (ev.type == GenericEvent && ev.xcookie.extension == xiOpcode_ &&
                XGetEventData(dpy_, &ev.xcookie)) {
                handleGenericEvent(&ev.xcookie);
                XFreeEventData(dpy_, &ev.xcookie);
            }
        }
        if (gLost) break;
        XFlush(dpy_);
        pollfd fds[2] = {{xfd, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
        const int ready = ::poll(fds, 2, pollTimeout());
        if (ready == 0) passOnStaleKeys();
        if (ready <= 0) continue;
        if (fds[0].revents & (POLLHUP | POLLERR)) {  // server gone: nothing more to capture
            gLost = true;
            break;
        }
        if (fds[1].revents & POLLIN) {
            std::uint64_t n = 0;
            [[maybe_unused]] auto r = ::read(wakeFd_, &n, sizeof n);
        }
    }
    if (!grabbed_.empty() && !gLost) {
        releaseReplayedKeys();
        for (int id : grabbed_) XIUngrabDevice(dpy_, id, CurrentTime);
        XFlush(dpy_);
    }
}

// Until the oldest grabbed key waiting for the host runs out of time; -1 = none waits.
int X11Capture::pollTimeout() {
    const auto oldest = queue_.oldestReplayable();
    if (!oldest) return -1;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        *oldest + std::chrono::milliseconds(kKeytapDispatchBoundMs) - Clock::now());
    return static_cast<int>(std::max<std::int64_t>(left.count(), 0)) + 1;
}

// A host that stopped dispatching must not hold the user's keyboard: the keys it left waiting go
// on to the desktop, and the grab goes until it dispatches again.
void X11Capture::passOnStaleKeys() {
    std::vector<QueuedEvent> stale;
    if (!queue_.takeStale(Clock::now() - std::chrono::milliseconds(kKeytapDispatchBoundMs), stale))
        return;
    for (const QueuedEvent& e : stale) fakeKey(e.replayToken & 0xFF, (e.replayToken & 0x100) != 0);
    {
        std::lock_guard lock(mutex_);
        stalled_ = true;
    }
    applyCommands();
}

void X11Capture::applyCommands() {
    bool want = false;
    std::vector<std::uint32_t> replays;
    {
        std::lock_guard lock(mutex_);
        want = wantGrab_ && !stalled_;
        replays.swap(replays_);
    }
    for (std::uint32_t token : replays) fakeKey(token & 0xFF, (token & 0x100) != 0);
    if (want != grabbing_) {
        grabbing_ = want;
        applyGrab();
    }
}

void X11Capture::refreshDevices() {
    physicalKeyboards_.clear();
    xtestDevices_.clear();
    int count = 0;
    XIDeviceInfo* info = XIQueryDevice(dpy_, XIAllDevices, &count);
    for (int i = 0; i < count; ++i) {
        const bool xtest = info[i].name != nullptr && std::strstr(info[i].name, "XTEST") != nullptr;
        if (xtest) xtestDevices_.insert(info[i].deviceid);
        else if (info[i].use == XISlaveKeyboard) physicalKeyboards_.insert(info[i].deviceid);
    }
    if (info != nullptr) XIFreeDeviceInfo(info);
}

bool X11Capture::anyKeyDown() {
    char keys[32] = {};
    XQueryKeymap(dpy_, keys);
    return std::any_of(std::begin(keys), std::end(keys), [](char c) { return c != 0; });
}

// Grabbing a slave device floats it for the grab: its keys reach only us, while the XTest
// device, still attached, carries the events we let through. The grab waits until no key is
// held: a key pressed before it would be released on the floating device, and the desktop would
// keep it down.
void X11Capture::applyGrab() {
    waitingForIdle_ = false;
    if (gLost) return;
    if (grabbing_ && haveXTest_) {
        if (anyKeyDown()) {
            waitingForIdle_ = true;
            return;
        }
        // The grabbing client gets a grabbed device's raw events only through the grab's own
        // mask, not through its selection on the root window.
        unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
        XISetMask(bits, XI_KeyPress);
        XISetMask(bits, XI_KeyRelease);
        XISetMask(bits, XI_RawKeyPress);
        XISetMask(bits, XI_RawKeyRelease);
        XIEventMask mask{0, sizeof bits, bits};
        for (int id : physicalKeyboards_) {
            if (grabbed_.count(id)) continue;
            mask.deviceid = id;
            if (XIGrabDevice(dpy_, id, DefaultRootWindow(dpy_), CurrentTime, None,
                             XIGrabModeAsync, XIGrabModeAsync, False, &mask) == GrabSuccess)
                grabbed_.insert(id);
        }
    } else {
        releaseReplayedKeys();
        for (int id : grabbed_) XIUngrabDevice(dpy_, id, CurrentTime);
        grabbed_.clear();
    }
    XFlush(dpy_);
    std::lock_guard lock(mutex_);
    grabbedCount_ = static_cast<int>(grabbed_.size());
}

void X11Capture::handleGenericEvent(void* cookiePtr) {
    auto* cookie = static_cast<XGenericEventCookie*>(cookiePtr);
    switch (cookie->evtype) {
    case XI_RawKeyPress: handleKey(cookie->data, true); break;
    case XI_RawKeyRelease: handleKey(cookie->data, false); break;
    case XI_RawButtonPress: handleButton(cookie->data, true); break;
    case XI_RawButtonRelease: handleButton(cookie->data, false); break;
    case XI_RawMotion: handleMotion(cookie->data); break;
    case XI_HierarchyChanged: {
        std::set<int> stillThere;
        refreshDevices();
        for (int id : grabbed_)
            if (physicalKeyboards_.count(id)) stillThere.insert(id);
        grabbed_ = stillThere;
        if (grabbing_) applyGrab();
        break;
    }
    default: break;
    }
}

void X11Capture::handleKey(const void* data, bool press) {
    const auto* raw = static_cast<const XIRawEvent*>(data);
    // Each event arrives once for its slave and once more through the master; take the slave's.
    if (raw->deviceid != raw->sourceid) return;
    const unsigned keycode = static_cast<unsigned>(raw->detail);
    const bool injected = xtestDevices_.count(raw->sourceid) != 0;
    if (injected) {
        auto own = std::find(ownReplays_.begin(), ownReplays_.end(), std::pair{keycode, press});
        if (own != ownReplays_.end()) {
            ownReplays_.erase(own);
            return;
        }
    }
    keyDown_[keycode & 0xFF] = press;
    const bool grabbed = grabbed_.count(raw->sourceid) != 0;
    if (!press && waitingForIdle_) applyGrab();
    const auto map = MapXKeycode(keycode);
    if (!map) {
        if (grabbed) fakeKey(keycode, press);
        return;
    }
    QueuedEvent e;
    e.keyboard = true;
    e.message = press ? WM_KEYDOWN : WM_KEYUP;
    e.key.vkCode = map->vk;
    e.key.scanCode = map->scan;
    e.key.flags = (map->extended ? LLKHF_EXTENDED : 0u) | (injected ? LLKHF_INJECTED : 0u) |
                  (press ? 0u : LLKHF_UP);
    e.key.time = static_cast<std::uint32_t>(raw->time);
    e.replayToken = grabbed ? makeToken(keycode, press) : 0;
    e.modifiers = heldModifiers();
    if (!queue_.post(e) && grabbed) fakeKey(keycode, press);
}

void X11Capture::handleButton(const void* data, bool press) {
    const auto* raw = static_cast<const XIRawEvent*>(data);
    if (raw->deviceid != raw->sourceid) return;
    QueuedEvent e;
    e.keyboard = false;
    switch (raw->detail) {
    case 1: e.message = press ? WM_LBUTTONDOWN : WM_LBUTTONUP; break;
    case 2: e.message = press ? WM_MBUTTONDOWN : WM_MBUTTONUP; break;
    case 3: e.message = press ? WM_RBUTTONDOWN : WM_RBUTTONUP; break;
    case 4:
    case 5:
    case 6:
    case 7:
        if (!press) return;  // a wheel notch is one event
        e.message = raw->detail <= 5 ? WM_MOUSEWHEEL : WM_MOUSEHWHEEL;
        // 4 = away from the user, 5 = towards; 6 = left, 7 = right
        e.mouse.mouseData = wheelData(raw->detail == 4 || raw->detail == 7 ? kWheelDelta : -kWheelDelta);
        break;
    case 8:
    case 9:
        e.message = press ? WM_XBUTTONDOWN : WM_XBUTTONUP;
        e.mouse.mouseData = static_cast<std::uint32_t>(raw->detail - 7) << 16;
        break;
    default: return;
    }
    int x = 0, y = 0;
    pointerPosition(x, y);
    e.mouse.x = x;
    e.mouse.y = y;
    e.mouse.flags = xtestDevices_.count(raw->sourceid) ? LLMHF_INJECTED : 0u;
    e.mouse.time = static_cast<std::uint32_t>(raw->time);
    queue_.post(e);
}

void X11Capture::handleMotion(const void* data) {
    const auto* raw = static_cast<const XIRawEvent*>(data);
    if (raw->deviceid != raw->sourceid) return;
    if (!queue_.mouseInstalled()) return;
    int x = 0, y = 0;
    // Scrolling also moves valuators; only a new pointer position counts as a move.
    if (!pointerPosition(x, y) || (x == lastX_ && y == lastY_)) return;
    lastX_ = x;
    lastY_ = y;
    QueuedEvent e;
    e.keyboard = false;
    e.message = WM_MOUSEMOVE;
    e.mouse.x = x;
    e.mouse.y = y;
    e.mouse.flags = xtestDevices_.count(raw->sourceid) ? LLMHF_INJECTED : 0u;
    e.mouse.time = static_cast<std::uint32_t>(raw->time);
    queue_.post(e);
}

void X11Capture::fakeKey(unsigned keycode, bool press) {
    if (!haveXTest_ || gLost) return;
    // The server drops a release for a key the XTest device does not hold (its press was
    // swallowed); no event would come back to recognise.
    if (press) replayedDown_.insert(keycode);
    else if (replayedDown_.erase(keycode) == 0) return;
    ownReplays_.emplace_back(keycode, press);
    XTestFakeKeyEvent(dpy_, keycode, press ? True : False, CurrentTime);
}

// Keys our replays still hold would otherwise stay down (and repeat) on the XTest device once the
// physical keyboard is back with its master.
void X11Capture::releaseReplayedKeys() {
    const std::set<unsigned> held = replayedDown_;
    for (unsigned keycode : held) fakeKey(keycode, false);
}

std::uint32_t X11Capture::heldModifiers() const {
    std::uint32_t mods = 0;
    for (unsigned code = 0; code < 256; ++code)
        if (keyDown_[code])
            if (const auto map = MapXKeycode(code)) mods |= KeytapModifierBit(map->vk);
    return mods;
}

bool X11Capture::pointerPosition(int& x, int& y) {
    if (gLost) return false;
    Window root = 0, child = 0;
    int wx = 0, wy = 0;
    unsigned mask = 0;
    return XQueryPointer(dpy_, DefaultRootWindow(dpy_), &root, &child, &x, &y, &wx, &wy, &mask);
}

}  // namespace orn::keytap
