"""Automatic profiles under the real KWin 5.27 (headless, Xwayland, the test's own session bus):
the monitor's script runs even when KWin hands out the id of another, still loaded script; KWin
appearing after the monitor, and restarting, gets the script; an X11 window with a rule switches
the emulated mouse after the dwell and the one without brings the profile from before back;
ornctl doctor tells the script's real state."""

import os
import re
import subprocess
import time
import unittest

import dbus

import compositors as c
import orn_desktop as d

ACTIVE_PROFILE = 0x0043


class Window(d.Process):
    def __init__(self, kwin, instance, cls):
        self.log_path = os.path.join(d.ROOT, instance + ".log")
        self.log = open(self.log_path, "w")
        self.proc = subprocess.Popen([os.path.join(d.BIN, "orn-test-window"), instance, cls], stdout=self.log,
                                     stderr=subprocess.STDOUT, env=kwin.x11_env())
        self.kwin = kwin
        self.cls = cls
        time.sleep(0)  # the window maps on its own; activate() waits for KWin to know it

    def activate(self):
        # No input devices on the virtual backend: the test's own script sets the active window.
        self.kwin.run_script("orn-test-activate",
                             "var all = workspace.clientList();\n"
                             "for (var i = 0; i < all.length; ++i)\n"
                             "    if (String(all[i].resourceClass) == '%s') workspace.activeClient = all[i];\n"
                             % self.cls.lower())


class KWinAutoProfiles(unittest.TestCase):
    def setUp(self):
        self.kwin = None
        self.monitor = None
        self.windows = []
        self.mouse = d.Emulator()
        d.ornctl("auto", "add", "OrnGame", "3")

    def tearDown(self):
        if self.monitor:
            self.monitor.stop()
        for w in self.windows:
            w.stop()
        if self.kwin:
            self.kwin.stop()
        self.mouse.stop()

    def start_monitor(self):
        env = dict(os.environ, XDG_SESSION_TYPE="wayland", XDG_CURRENT_DESKTOP="KDE", QT_QPA_PLATFORM="offscreen")
        env.pop("DISPLAY", None)
        log = open(os.path.join(d.ROOT, "OrnMon.log"), "a")
        self.monitor = d.Process.__new__(d.Process)
        self.monitor.log_path = log.name
        self.monitor.log = log
        self.monitor.proc = subprocess.Popen([os.path.join(d.BIN, "OrnMon")], stdout=log, stderr=subprocess.STDOUT,
                                             env=env)

    def monitor_bus_name(self):
        with open(os.path.join(os.environ["XDG_RUNTIME_DIR"], "orn", "orn-focus-report.js")) as f:
            return re.search(r'callDBus\("([^"]+)"', f.read()).group(1)

    def doctor(self):
        env = dict(os.environ, XDG_SESSION_TYPE="wayland", XDG_CURRENT_DESKTOP="KDE")
        env.pop("DISPLAY", None)
        return subprocess.run([os.path.join(d.BIN, "ornctl"), "doctor"], capture_output=True, text=True, timeout=60,
                              env=env).stdout

    def active(self):
        return self.mouse.memory()[ACTIVE_PROFILE]

    def state(self):
        path = os.path.join(os.environ["XDG_RUNTIME_DIR"], "orn", "orn-focus-report.state")
        if not os.path.exists(path):
            return ""
        with open(path) as f:
            return f.read()

    def switch_and_return(self):
        desk = Window(self.kwin, "orn-desk", "OrnDesk")
        game = Window(self.kwin, "orn-game", "OrnGame")
        self.windows += [desk, game]
        d.wait_until(lambda: "state=script running" in self.state(), 20, 0.1, "the monitor's script to report")
        # Repeated: the windows may still be mapping when the first activation runs.
        d.wait_until(lambda: game.activate() or self.active() == 2, 20, 1.0, "Profile3 for OrnGame")
        d.wait_until(lambda: desk.activate() or self.active() == 0, 20, 1.0, "the profile from before")

    def test_script_runs_after_another_script_was_unloaded(self):
        self.kwin = c.KWin()
        s = self.kwin.scripting()
        self.kwin.load_idle_script("other-a")
        other_b = self.kwin.load_idle_script("other-b")
        s.unloadScript("other-a")
        # KWin numbers by the count of loaded scripts: the next id is still other-b's.
        self.assertEqual(self.kwin.load_idle_script("probe"), other_b)
        s.unloadScript("probe")
        self.start_monitor()
        self.switch_and_return()
        self.assertTrue(s.isScriptLoaded("orn-focus-report"))

        # A caller other than the KWin that loaded the script is not heard.
        stranger = dbus.Interface(dbus.SessionBus().get_object(self.monitor_bus_name(), "/org/orn/FocusReport"),
                                  "org.orn.FocusReport")
        stranger.Activated("orngame", "orn-game", "", "")
        time.sleep(1.2)  # past the dwell
        self.assertEqual(self.active(), 0)
        doctor = self.doctor()
        self.assertIn("script running", doctor)

        self.monitor.stop()
        d.wait_until(lambda: not s.isScriptLoaded("orn-focus-report"), 10, what="the script to be unloaded")

    def test_kwin_appearing_after_the_monitor_and_restarting(self):
        self.start_monitor()
        d.wait_until(lambda: "state=waiting for KWin" in self.state(), 20, 0.1, "the monitor to wait for KWin")
        doctor = self.doctor()
        self.assertIn("[problem] automatic profiles: Focus source: KDE Plasma (KWin script) (1 rule, on): KWin is not "
                      "on the session bus", doctor)

        self.kwin = c.KWin()
        self.switch_and_return()

        for w in self.windows:
            w.stop()
        self.windows = []
        self.kwin.stop()
        d.wait_until(lambda: "state=waiting for KWin" in self.state(), 20, 0.1, "the monitor to see KWin go")
        self.kwin = c.KWin("orn-kwin-2")
        self.switch_and_return()


if __name__ == "__main__":
    unittest.main()
