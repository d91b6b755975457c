"""Automatic profiles under the real GNOME Shell 43 (headless, Wayland, private session and system
buses): the package's shell extension reports each focus change, and the monitor switches the
emulated mouse after the dwell and back; reports from anyone but gnome-shell are not heard."""

import os
import subprocess
import time
import unittest

import dbus

import compositors as c
import orn_desktop as d

ACTIVE_PROFILE = 0x0043


class GnomeAutoProfiles(unittest.TestCase):
    def setUp(self):
        self.windows = []
        self.monitor = None
        self.mouse = d.Emulator()
        # Installed for the user, not yet enabled: what a user finds after installing the package.
        self.shell = c.GnomeShell(extensions=(c.TEST_CONTROL_UUID, "ubuntu-appindicators@ubuntu.com"))

    def tearDown(self):
        if self.monitor:
            self.monitor.stop()
        for w in self.windows:
            w.stop()
        self.shell.stop()
        self.mouse.stop()

    def active(self):
        return self.mouse.memory()[ACTIVE_PROFILE]

    def ornctl(self, *args):
        r = subprocess.run([os.path.join(d.BIN, "ornctl"), *args], capture_output=True, text=True, timeout=60,
                           env=self.shell.session_env())
        return r.stdout

    def test_extension_reports_switch_the_profile_and_back(self):
        # Until the extension is enabled, the rule's command, the list and doctor say that nothing acts.
        added = self.ornctl("auto", "add", "orn-game", "3")
        self.assertIn("Note: nothing acts on the rules in this session yet: the GNOME Shell extension "
                      "orn-focus-report@ornmouse.org is installed but not enabled; enable it with: "
                      "gnome-extensions enable orn-focus-report@ornmouse.org", added)
        self.assertIn("[problem] automatic profiles: Focus source: GNOME Shell (1 rule, on): the GNOME Shell "
                      "extension orn-focus-report@ornmouse.org is installed but not enabled", self.ornctl("doctor"))

        # What the note tells the user to run.
        subprocess.run(["gnome-extensions", "enable", c.EXTENSION_UUID], check=True, timeout=30,
                       env=self.shell.session_env())
        d.wait_until(lambda: self.shell.extension_state() == 1, 30, 0.2, "the extension to be enabled")
        self.assertIn("[ok]      automatic profiles: Focus source: GNOME Shell (1 rule, on): the GNOME Shell "
                      "extension orn-focus-report@ornmouse.org is enabled", self.ornctl("doctor"))
        self.assertNotIn("Note:", self.ornctl("auto", "list"))

        self.monitor = d.Process.__new__(d.Process)
        self.monitor.log_path = os.path.join(d.ROOT, "OrnMon.log")
        self.monitor.log = open(self.monitor.log_path, "w")
        env = self.shell.session_env()
        self.monitor.proc = subprocess.Popen([os.path.join(d.BIN, "OrnMon")], stdout=self.monitor.log,
                                             stderr=subprocess.STDOUT, env=env)
        self.windows.append(c.GtkWindow(self.shell, "orn-desk"))
        self.windows.append(c.GtkWindow(self.shell, "orn-game"))
        d.wait_until(lambda: {"orn-desk", "orn-game"} <= set(self.shell.windows()), 30, 0.1, "the two windows")
        self.shell.activate("orn-desk")
        time.sleep(1.2)
        self.assertEqual(self.active(), 0)
        start = time.monotonic()
        self.assertTrue(self.shell.activate("orn-game"))
        d.wait_until(lambda: self.active() == 2, 30, 0.05, "Profile3 for orn-game")
        self.assertGreater(time.monotonic() - start, 0.45)
        self.shell.activate("orn-desk")
        d.wait_until(lambda: self.active() == 0, 30, 0.05, "the profile from before")

        # The monitor listens (it just switched): a report from another program on the bus is not heard.
        bus = dbus.SessionBus()
        msg = dbus.lowlevel.SignalMessage("/org/orn/FocusReport", "org.orn.FocusReport", "Activated")
        msg.append("orn-game", "orn-game", "orn-game", "", signature="ssss")
        bus.send_message(msg)
        time.sleep(1.2)  # past the dwell
        self.assertEqual(self.active(), 0)

        # The tray icon registered with the AppIndicator extension's watcher.
        d.wait_until(lambda: self.shell.status_notifier_items(), 20, 0.2, "the tray icon's registration")
        # The mouse's profile button: the notice reaches gnome-shell's message tray.
        subprocess.run([os.path.join(d.BIN, "ornmouse-emu"), "profile", "1"], check=True, timeout=20)
        d.wait_until(lambda: any("\tProfile2\t" in n for n in self.shell.notifications()), 20, 0.2,
                     "the profile notice in gnome-shell")


class GnomeIdentity(unittest.TestCase):
    def setUp(self):
        self.mouse = d.Emulator()
        self.shell = c.GnomeShell(extensions=(c.TEST_CONTROL_UUID,))
        self.config = None

    def tearDown(self):
        if self.config:
            self.config.stop()
        self.shell.stop()
        self.mouse.stop()

    def test_window_is_filed_under_its_desktop_entry_with_a_title_for_people(self):
        self.config = d.Process.__new__(d.Process)
        self.config.log_path = os.path.join(d.ROOT, "OrnCfg.log")
        self.config.log = open(self.config.log_path, "w")
        self.config.proc = subprocess.Popen([os.path.join(d.BIN, "OrnCfg")], stdout=self.config.log,
                                            stderr=subprocess.STDOUT, env=self.shell.session_env())
        # The app id is the desktop entry's name: the shell finds its name and icon by it.
        d.wait_until(lambda: "orn-config" in self.shell.windows(), 30, 0.1, "OrnCfg's window")
        self.assertEqual(self.shell.titles(), ["Mouse Config"])

    def test_auto_page_tells_whether_the_extension_is_enabled(self):
        self.config = d.Program("OrnCfg", env=self.shell.session_env())
        w = self.config.window(name="Mouse Config", timeout=30)

        def status():
            found = d.find_all(w, predicate=lambda a: "orn-focus-report@ornmouse.org" in (a.name or ""))
            return found[0].name if found else ""

        d.do_action(d.find(w, name="AUTO"))
        d.wait_until(lambda: "installed but not enabled" in status(), 20, 0.1, "the page to say it is not enabled")
        self.assertIn("gnome-extensions enable orn-focus-report@ornmouse.org", status())
        subprocess.run(["gnome-extensions", "enable", c.EXTENSION_UUID], check=True, timeout=30,
                       env=self.shell.session_env())
        d.wait_until(lambda: self.shell.extension_state() == 1, 30, 0.2, "the extension to be enabled")
        d.do_action(d.find(w, name="DPI"))
        d.do_action(d.find(w, name="AUTO"))
        d.wait_until(lambda: "through the enabled extension" in status(), 20, 0.1, "the page to say it is enabled")

    def test_doctor_names_the_key_combinations_gnome_does_not_bind(self):
        def doctor():
            return subprocess.run([os.path.join(d.BIN, "ornctl"), "doctor"], capture_output=True, text=True,
                                  timeout=60, env=self.shell.session_env()).stdout
        out = doctor()
        for function, keys in (("Show Desktop", "Super+D"), ("Open Explorer", "Super+E"), ("Run", "Super+R")):
            self.assertIn('[problem] key combinations: the mouse\'s "%s" sends %s, which GNOME does not bind' %
                          (function, keys), out)
        fix = next(line for line in out.splitlines() if "show-desktop" in line)
        command = fix[fix.index("gsettings set"):]
        subprocess.run(["sh", "-c", command], check=True, timeout=30, env=self.shell.session_env())
        out = doctor()
        self.assertIn("[ok]      key combinations: GNOME binds Super+D (Show Desktop)", out)
        self.assertNotIn('"Show Desktop" sends', out)


class GnomePointerSettings(unittest.TestCase):
    """An apply in the window hands the pointer speed and the double-click time to GNOME's
    settings, and its result line says what GNOME took and what it does not take."""

    def setUp(self):
        self.mouse = d.Emulator()
        self.shell = c.GnomeShell(extensions=(c.TEST_CONTROL_UUID,))
        self.config = None

    def tearDown(self):
        if self.config:
            self.config.stop()
        self.shell.stop()
        self.mouse.stop()

    def get(self, key):
        return subprocess.run(["gsettings", "get", "org.gnome.desktop.peripherals.mouse", key], check=True,
                              capture_output=True, text=True, timeout=30, env=self.shell.session_env()).stdout.strip()

    def test_apply_writes_speed_and_double_click_to_gsettings_and_says_so(self):
        # Not the defaults, so that the apply's values (speed 10, 550 ms) show.
        c.gsettings("set", "org.gnome.desktop.peripherals.mouse", "speed", "0.7")
        c.gsettings("set", "org.gnome.desktop.peripherals.mouse", "double-click", "400")
        self.config = d.Program("OrnCfg", env=self.shell.session_env())
        w = self.config.window(name="Mouse Config", timeout=30)
        d.do_action(d.find(w, name="Apply"))

        def line():
            found = d.find_all(w, predicate=lambda a: "GNOME took" in (a.name or ""))
            return found[0].name if found else ""

        d.wait_until(line, 60, 0.2, "the result line to say what GNOME took")
        self.assertEqual(self.get("speed"), "0.0")
        self.assertEqual(self.get("double-click"), "550")
        self.assertIn("GNOME took acceleration off, pointer speed 10, double-click time 550 ms", line())
        self.assertIn("it did not take wheel lines 3", line())
        doctor = subprocess.run([os.path.join(d.BIN, "ornctl"), "doctor"], capture_output=True, text=True,
                                timeout=60, env=self.shell.session_env()).stdout
        self.assertIn("[ok]      pointer settings: GNOME settings (org.gnome.desktop.peripherals.mouse) for this "
                      "session (XDG_CURRENT_DESKTOP=GNOME, XDG_SESSION_TYPE=wayland) takes the pointer speed, "
                      "acceleration and double-click time; not the wheel lines", doctor)
        self.assertNotIn("pointer control", doctor)
        applied = subprocess.run([os.path.join(d.BIN, "ornctl"), "apply"], capture_output=True, text=True,
                                 timeout=60, env=self.shell.session_env()).stdout
        self.assertIn("Desktop: GNOME took acceleration off, pointer speed 10, double-click time 550 ms; it did not "
                      "take wheel lines 3\n", applied)


if __name__ == "__main__":
    unittest.main()
