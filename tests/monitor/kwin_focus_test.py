"""The KWin focus source against a stand-in of KWin's scripting interface (KWin itself is not
installed here): on a KDE Wayland session OrnMon loads and runs its script through
org.kde.kwin.Scripting, the activations the script reports switch the emulated mouse's profile
after the dwell and back, and the script is unloaded when the monitor ends."""

import json
import os
import re
import subprocess
import sys
import time
import unittest

import dbus

import orn_desktop as d

HERE = os.path.dirname(os.path.abspath(__file__))
ACTIVE_PROFILE = 0x0043


class KWinSource(unittest.TestCase):
    def setUp(self):
        self.state = os.path.join(d.ROOT, "kwin-state.jsonl")
        self.kwin = d.Process([sys.executable, os.path.join(HERE, "kwin-scripting-standin.py"), self.state],
                              "kwin-standin.log")
        d.wait_until(lambda: self.events("ready"), 10, what="the KWin stand-in")
        self.mouse = d.Emulator()
        d.ornctl("auto", "add", "org.kde.krita", "3")
        env = dict(os.environ, XDG_SESSION_TYPE="wayland", XDG_CURRENT_DESKTOP="KDE")
        self.monitor = subprocess.Popen([os.path.join(d.BIN, "OrnMon")], env=env)

    def tearDown(self):
        if self.monitor.poll() is None:
            self.monitor.terminate()
            self.monitor.wait(10)
        self.mouse.stop()
        self.kwin.stop()

    def events(self, kind):
        if not os.path.exists(self.state):
            return []
        with open(self.state) as f:
            return [e for e in map(json.loads, f) if e["event"] == kind]

    def activate(self, cls, name, app_id, pid=0):
        kwin = dbus.SessionBus().get_object("org.kde.KWin", "/Scripting")
        kwin.Activate(cls, name, app_id, dbus.Int32(pid), dbus_interface="org.orn.TestControl")

    def active(self):
        return self.mouse.memory()[ACTIVE_PROFILE]

    def test_script_reports_switch_the_profile(self):
        d.wait_until(lambda: self.events("run"), 10, what="the script to run")
        script = self.events("load")[0]["text"]
        self.assertIn("workspace.windowActivated", script)
        self.assertIn("workspace.clientActivated", script)

        # A caller other than the KWin that loaded the script is not heard.
        service, path, iface = re.search(r'callDBus\("([^"]+)", "([^"]+)", "([^"]+)"', script).groups()
        stranger = dbus.SessionBus().get_object(service, path)
        stranger.Activated("krita", "krita", "org.kde.krita", "", dbus_interface=iface)
        time.sleep(1.2)
        self.assertEqual(self.active(), 0)

        start = time.monotonic()
        self.activate("krita", "krita", "org.kde.krita")
        d.wait_until(lambda: self.active() == 2, 10, 0.02, "Profile3 for the app id")
        self.assertGreater(time.monotonic() - start, 0.45)
        self.activate("konsole", "konsole", "org.kde.konsole", os.getpid())
        d.wait_until(lambda: self.active() == 0, 10, what="the profile from before")

        self.monitor.terminate()
        self.assertEqual(self.monitor.wait(10), 0)
        d.wait_until(lambda: self.events("unload"), 10, what="the script to be unloaded")


if __name__ == "__main__":
    unittest.main()
