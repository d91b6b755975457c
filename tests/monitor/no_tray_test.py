"""The monitor on a desktop without a tray (the private desktop has none): it says so once on
stderr and as a notification, keeps its channel, shows its icon in a StatusNotifier tray that
appears later, and "OrnMon --quit" ends it."""

import os
import subprocess
import sys
import time
import unittest

import orn_desktop as d

HERE = os.path.dirname(os.path.abspath(__file__))


def lines(path):
    if not os.path.exists(path):
        return []
    with open(path) as f:
        return f.read().splitlines()


class Service(d.Process):
    """One of the stand-in session services, ready once its name is owned."""

    def __init__(self, kind):
        self.calls = os.path.join(d.ROOT, kind + ".calls")
        super().__init__(["/usr/bin/python3", os.path.join(HERE, "fake_session_services.py"), kind, self.calls],
                         kind + ".log")
        d.wait_until(lambda: "ready" in lines(self.calls), 10, what=kind + " on the bus")


def bus_pid(name):
    """The process that owns a name on the session bus."""
    from gi.repository import Gio, GLib
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    r = bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                      "GetConnectionUnixProcessID", GLib.Variant("(s)", (name,)), None, 0, 5000, None)
    return r.unpack()[0]


def desktop_action(entry, name):
    """The Exec words of the named action of a menu entry in data/linux."""
    with open(os.path.join(HERE, "..", "..", "data", "linux", entry)) as f:
        groups = f.read().split("\n[")
    for g in groups:
        fields = dict(l.split("=", 1) for l in g.splitlines()[1:] if "=" in l)
        if g.startswith("Desktop Action ") and fields.get("Name") == name:
            return fields["Exec"].split()
    raise AssertionError("%s has no action %r" % (entry, name))


def monitor(*args, timeout=15):
    return subprocess.run([os.path.join(d.BIN, "OrnMon"), *args], capture_output=True, text=True, timeout=timeout)


class NoTray(unittest.TestCase):
    def test_monitor_without_tray_is_reachable_and_ends_on_quit(self):
        notifications = Service("notifications")
        self.addCleanup(notifications.stop)
        mon = d.Process([os.path.join(d.BIN, "OrnMon")], "OrnMon.log")
        self.addCleanup(mon.stop)

        said = d.wait_until(lambda: [l for l in lines(notifications.calls) if l.startswith("Notify ")], 15,
                            what="the no-tray notification")
        self.assertIn("without an icon", said[0])
        self.assertIn("OrnMon --quit", said[0])
        d.wait_until(lambda: "without an icon" in mon.output(), 5, what="the stderr line")
        # Its channel answers: the configuration program and ornctl reach it as before.
        self.assertIn("[problem] tray", d.ornctl("doctor", check=False))

        # A tray appears: the icon is registered with it, by the same process.
        watcher = Service("watcher")
        self.addCleanup(watcher.stop)
        registered = d.wait_until(lambda: [l for l in lines(watcher.calls) if l.startswith("RegisterStatusNotifierItem ")],
                                  20, what="the icon's registration with the new tray")
        self.assertTrue(mon.running())
        self.assertEqual(bus_pid(registered[0].split()[1]), mon.proc.pid)
        self.assertIn("[ok]      tray", d.ornctl("doctor", check=False))
        # The note is withdrawn once the icon shows, and came under the name of the other notices.
        d.wait_until(lambda: "CloseNotification 1" in lines(notifications.calls), 10, what="the note withdrawn")
        self.assertIn("NotifyFrom ORN Quellrider TZ740 Gaming Mouse Monitor", lines(notifications.calls))
        time.sleep(0.5)  # a repeated notice would arrive within this
        self.assertEqual(len([l for l in lines(notifications.calls) if l.startswith("Notify ")]), 1)

        # Ended from the application menu: the menu entry's "Quit monitor" action.
        start = time.monotonic()
        q = monitor(*desktop_action("orn-monitor.desktop", "Quit monitor")[1:])
        self.assertEqual(q.returncode, 0, q.stderr)
        mon.proc.wait(10)
        self.assertEqual(mon.proc.returncode, 0)
        self.assertLess(time.monotonic() - start, 5)
        self.assertEqual(monitor("--quit").returncode, 1)  # none runs now

    def test_version(self):
        for program in ("OrnMon", "OrnCfg", "ornctl", "ornmouse-emu"):
            r = subprocess.run([os.path.join(d.BIN, program), "--version"], capture_output=True, text=True,
                               timeout=15)
            self.assertEqual(r.returncode, 0, program + ": " + r.stderr)
            self.assertRegex(r.stdout, r"^%s \d+\.\d+\.\d+\n$" % program)


if __name__ == "__main__":
    d.main()
