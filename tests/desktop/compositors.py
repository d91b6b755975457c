"""Debian 12's real compositors, headless, inside the private session that run-desktop-test
prepared: KDE Plasma's KWin 5.27 with Xwayland, on the test's own session bus."""

import os
import shutil
import subprocess

import dbus

import orn_desktop as d


def kwin_binary():
    """KWin carries a file capability that a container may refuse at exec; a copy carries none."""
    copy = os.path.join(d.ROOT, "kwin_wayland")
    if not os.path.exists(copy):
        shutil.copy("/usr/bin/kwin_wayland", copy)
    return copy


class KWin(d.Process):
    """kwin_wayland --virtual --xwayland; `display` is its Xwayland display."""

    count = 0

    def __init__(self, socket="orn-kwin"):
        KWin.count += 1
        marker = os.path.join(d.ROOT, "kwin-display-%d" % KWin.count)
        env = dict(os.environ, XDG_CURRENT_DESKTOP="KDE", XDG_SESSION_TYPE="wayland", QT_QPA_PLATFORM="")
        env.pop("DISPLAY", None)
        # KWin hands its Xwayland display to the programs it starts; the first one writes it down.
        starter = marker + ".sh"
        with open(starter, "w") as f:
            f.write('#!/bin/sh\necho "$DISPLAY" > %s.tmp && mv %s.tmp %s && exec sleep infinity\n' % ((marker,) * 3))
        os.chmod(starter, 0o755)
        args = [kwin_binary(), "--virtual", "--xwayland", "--width", "1280", "--height", "800", "--socket", socket,
                "--no-lockscreen", "--no-global-shortcuts", "--no-kactivities", starter]
        self.log_path = os.path.join(d.ROOT, "kwin-%d.log" % KWin.count)
        self.log = open(self.log_path, "w")
        self.proc = subprocess.Popen(args, stdout=self.log, stderr=subprocess.STDOUT, env=env)
        self.socket = socket
        d.wait_until(lambda: os.path.exists(marker) or not self.running(), 60, 0.1, "KWin's Xwayland")
        if not self.running():
            raise AssertionError("KWin ended at start:\n" + self.output())
        with open(marker) as f:
            self.display = f.read().strip()
        d.wait_until(lambda: dbus.SessionBus().name_has_owner("org.kde.KWin"), 30, what="KWin on the bus")

    def scripting(self):
        return dbus.Interface(dbus.SessionBus().get_object("org.kde.KWin", "/Scripting"), "org.kde.kwin.Scripting")

    def load_idle_script(self, name):
        """Loads a script that does nothing, without starting it, as another program may."""
        path = os.path.join(d.ROOT, name + ".js")
        with open(path, "w") as f:
            f.write("// %s: loaded by the test, does nothing\n" % name)
        return int(self.load(path, name))

    def load(self, path, name):
        # loadScript is overloaded; the signature picks the one with a name.
        return dbus.SessionBus().call_blocking("org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting", "loadScript",
                                               "ss", [path, name])

    def run_script(self, name, text):
        """Runs a script of the test's own (to change the focus without input devices)."""
        path = os.path.join(d.ROOT, name + ".js")
        with open(path, "w") as f:
            f.write(text)
        s = self.scripting()
        if s.isScriptLoaded(name):
            s.unloadScript(name)
        self.load(path, name)
        s.start()

    def x11_env(self):
        return dict(os.environ, DISPLAY=self.display, WAYLAND_DISPLAY=self.socket,
                    XDG_CURRENT_DESKTOP="KDE", XDG_SESSION_TYPE="wayland")
