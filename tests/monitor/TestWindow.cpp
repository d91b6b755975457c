// orn-test-window INSTANCE CLASS: an X11 client window with that WM_CLASS and its _NET_WM_PID,
// shown until the process is ended. The focus tests start several of them.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: orn-test-window INSTANCE CLASS\n");
        return 2;
    }
    Display* d = XOpenDisplay(nullptr);
    if (!d) return 1;
    const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 240, 120, 0, 0, 0xFFFFFF);
    XClassHint hint{argv[1], argv[2]};
    XSetClassHint(d, w, &hint);
    XStoreName(d, w, argv[1]);
    const long pid = ::getpid();
    XChangeProperty(d, w, XInternAtom(d, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    XMapWindow(d, w);
    XFlush(d);
    for (XEvent e;;) XNextEvent(d, &e);
}
