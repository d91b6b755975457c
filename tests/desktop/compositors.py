"""Debian 12's real compositors, headless, inside the private session that run-desktop-test
prepared: KDE Plasma's KWin 5.27 with Xwayland, on the test's own session bus."""

import glob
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


SYSTEM_BUS_POLICY = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=%s</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/><allow own="*"/><allow send_type="method_call"/>
    <allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/>
  </policy>
</busconfig>
"""

SOURCE = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
EXTENSION_UUID = "orn-focus-report@ornmouse.org"
TEST_CONTROL_UUID = "orn-test-control@ornmouse.org"


def gsettings(*args):
    subprocess.run(["gsettings", *args], check=True, timeout=30)


class GnomeShell(d.Process):
    """gnome-shell --headless --wayland on a private system bus, with the shipped focus extension
    (copied to the user's extensions) and the AppIndicator extension enabled; nothing leaves the
    machine (the proxy points at a closed local port)."""

    def __init__(self, socket="orn-gnome",
                 extensions=(EXTENSION_UUID, TEST_CONTROL_UUID, "ubuntu-appindicators@ubuntu.com")):
        root = d.ROOT
        self.system_socket = os.path.join(root, "system_bus_socket")
        conf = os.path.join(root, "system-bus.conf")
        with open(conf, "w") as f:
            f.write(SYSTEM_BUS_POLICY % self.system_socket)
        self.system_bus = subprocess.Popen(["dbus-daemon", "--config-file=" + conf, "--nofork", "--nopidfile"],
                                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        d.wait_until(lambda: os.path.exists(self.system_socket), 10, what="the private system bus")
        # The shell's own helper services (its notification daemon among them) are part of the
        # desktop under test; the private session bus activates nothing else of the machine's.
        for service in glob.glob("/usr/share/dbus-1/services/org.gnome.Shell.*.service"):
            shutil.copy(service, os.environ["ORN_BUS_SERVICES"])
        for uuid, source in ((EXTENSION_UUID, os.path.join(SOURCE, "data", "linux", "gnome-shell")),
                             (TEST_CONTROL_UUID, os.path.dirname(os.path.abspath(__file__)))):
            target = os.path.join(os.environ["XDG_DATA_HOME"], "gnome-shell", "extensions", uuid)
            if not os.path.exists(target):
                shutil.copytree(os.path.join(source, uuid), target)
        gsettings("set", "org.gnome.system.proxy", "mode", "manual")
        gsettings("set", "org.gnome.system.proxy.http", "host", "127.0.0.1")
        gsettings("set", "org.gnome.system.proxy.http", "port", "9")
        gsettings("set", "org.gnome.system.proxy.https", "host", "127.0.0.1")
        gsettings("set", "org.gnome.system.proxy.https", "port", "9")
        gsettings("set", "org.gnome.shell", "disable-user-extensions", "false")
        gsettings("set", "org.gnome.shell", "enabled-extensions", str(list(extensions)))
        gsettings("set", "org.gnome.desktop.interface", "enable-animations", "false")
        self.socket = socket
        env = self.session_env()
        env.pop("DISPLAY", None)
        self.log_path = os.path.join(root, "gnome-shell.log")
        self.log = open(self.log_path, "w")
        self.proc = subprocess.Popen(["gnome-shell", "--headless", "--wayland", "--wayland-display", socket,
                                      "--virtual-monitor", "1280x800", "--no-x11"],
                                     stdout=self.log, stderr=subprocess.STDOUT, env=env)
        d.wait_until(lambda: (not self.running()) or dbus.SessionBus().name_has_owner("org.gnome.Shell"), 60, 0.2,
                     "gnome-shell on the bus")
        if not self.running():
            raise AssertionError("gnome-shell ended at start:\n" + self.output())
        d.wait_until(lambda: os.path.exists(os.path.join(os.environ["XDG_RUNTIME_DIR"], socket)), 30, 0.1,
                     "gnome-shell's Wayland socket")

    def session_env(self):
        env = dict(os.environ, XDG_CURRENT_DESKTOP="GNOME", XDG_SESSION_TYPE="wayland", WAYLAND_DISPLAY=self.socket,
                   DBUS_SYSTEM_BUS_ADDRESS="unix:path=" + self.system_socket, GDK_BACKEND="wayland",
                   QT_QPA_PLATFORM="wayland")
        env.pop("DISPLAY", None)
        return env

    def control(self):
        return dbus.Interface(dbus.SessionBus().get_object("org.gnome.Shell", "/org/orn/TestControl"),
                              "org.orn.TestControl")

    def windows(self):
        return [str(w) for w in self.control().Windows()]

    def titles(self):
        return [str(t) for t in self.control().Titles()]

    def focused(self):
        return str(self.control().Focused())

    def notifications(self):
        return [str(n) for n in self.control().Notifications()]

    def status_notifier_items(self):
        watcher = dbus.SessionBus().get_object("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher")
        return [str(i) for i in watcher.Get("org.kde.StatusNotifierWatcher", "RegisteredStatusNotifierItems",
                                            dbus_interface="org.freedesktop.DBus.Properties")]

    def activate(self, cls):
        return bool(self.control().Activate(cls))

    def extension_state(self, uuid=EXTENSION_UUID):
        shell = dbus.Interface(dbus.SessionBus().get_object("org.gnome.Shell", "/org/gnome/Shell"),
                               "org.gnome.Shell.Extensions")
        return int(shell.GetExtensionInfo(uuid).get("state", 0))

    def stop(self, timeout=10):
        code = super().stop(timeout)
        self.system_bus.terminate()
        self.system_bus.wait(10)
        return code


class GtkWindow(d.Process):
    """A native Wayland window whose application id is `app_id`."""

    SCRIPT = ("import sys, gi\n"
              "gi.require_version('Gtk', '3.0')\n"
              "from gi.repository import Gtk, GLib\n"
              "GLib.set_prgname(sys.argv[1])\n"
              "w = Gtk.Window(title=sys.argv[1])\n"
              "w.connect('destroy', Gtk.main_quit)\n"
              "w.show_all()\n"
              "Gtk.main()\n")

    def __init__(self, shell, app_id):
        self.log_path = os.path.join(d.ROOT, app_id + ".log")
        self.log = open(self.log_path, "w")
        self.proc = subprocess.Popen(["/usr/bin/python3", "-c", self.SCRIPT, app_id], stdout=self.log,
                                     stderr=subprocess.STDOUT, env=shell.session_env())
