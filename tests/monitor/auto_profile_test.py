"""Automatic profiles on a real X11 desktop: OrnMon follows the window manager's active window
(openbox) and writes the emulated mouse's active profile after the dwell; a window without a rule
brings the profile from before back; a quick pass through a ruled window writes nothing."""

import os
import subprocess
import time
import unittest

import orn_desktop as d

ACTIVE_PROFILE = 0x0043  # the mouse's active-profile byte


def sets(mouse):
    return sum(1 for line in mouse.reports().splitlines() if line.startswith("SET"))


class Window(d.Process):
    def __init__(self, instance, cls):
        super().__init__([os.path.join(d.BIN, "orn-test-window"), instance, cls], instance + ".log")
        self.id = d.wait_until(lambda: subprocess.run(["xdotool", "search", "--classname", "^%s$" % instance],
                                                      capture_output=True, text=True).stdout.split(),
                               what="window " + instance)[0]

    def activate(self):
        subprocess.run(["xdotool", "windowactivate", "--sync", self.id], check=True, timeout=10)


class AutoProfiles(unittest.TestCase):
    def setUp(self):
        self.mouse = d.Emulator()
        d.ornctl("auto", "add", "OrnGame", "3")    # by class
        d.ornctl("auto", "add", "orn-tool", "5")   # by instance
        self.windows = [Window("orn-desk", "OrnDesk"), Window("orn-game", "OrnGame"), Window("orn-tool", "OrnTool")]
        self.desk, self.game, self.tool = self.windows
        self.desk.activate()
        self.monitor = d.Process([os.path.join(d.BIN, "OrnMon")], "OrnMon.log")

    def tearDown(self):
        self.monitor.stop()
        for w in self.windows:
            w.stop()
        self.mouse.stop()

    def active(self):
        return self.mouse.memory()[ACTIVE_PROFILE]

    def test_running_applications_are_the_window_classes(self):
        self.assertEqual(d.ornctl("auto", "apps").split(), ["OrnDesk", "OrnGame", "OrnTool"])

    def test_focus_switches_after_the_dwell_and_returns(self):
        time.sleep(1.5)  # the monitor is up and has seen the desk window: no rule, nothing written
        self.assertEqual(sets(self.mouse), 0)
        self.assertEqual(self.active(), 0)

        start = time.monotonic()
        self.game.activate()
        d.wait_until(lambda: sets(self.mouse) > 0, 10, 0.01, "the switch to Profile3")
        self.assertGreater(time.monotonic() - start, 0.45, "switched before the dwell")
        d.wait_until(lambda: self.active() == 2, 5, what="active profile 2")
        self.assertIn("ProfileID  REG_DWORD  4 bytes  = 2", d.ornctl("reg", "list"))

        self.desk.activate()
        d.wait_until(lambda: self.active() == 0, 5, what="the profile from before")
        written = sets(self.mouse)

        self.tool.activate()  # Alt-Tab through a ruled window
        time.sleep(0.15)
        self.desk.activate()
        time.sleep(1.5)
        self.assertEqual(sets(self.mouse), written)
        self.assertEqual(self.active(), 0)

        self.tool.activate()
        d.wait_until(lambda: self.active() == 4, 5, what="Profile5 by the instance name")

        # The mouse's own profile button holds: a window without a rule then keeps that profile.
        emu = os.path.join(d.BIN, "ornmouse-emu")

        def pressed():  # the monitor reads from about 3 s after its start on
            subprocess.run([emu, "profile", "1"], check=True, timeout=10)
            return d.wait_until(lambda: "ProfileID  REG_DWORD  4 bytes  = 1" in d.ornctl("reg", "list"), 1,
                                what="ProfileID 1")
        d.wait_until(pressed, 15, what="the monitor to take the profile button")
        written = sets(self.mouse)
        self.desk.activate()
        time.sleep(1.5)
        self.assertEqual(self.active(), 1)
        self.assertEqual(sets(self.mouse), written)

    def test_an_open_configuration_window_switches_with_the_focus(self):
        cfg = d.Program("OrnCfg")
        try:
            window = cfg.window()
            button = d.find(window, name="Profile3")
            self.assertFalse(d.state(button, d.pyatspi.STATE_CHECKED))
            self.game.activate()
            # The window takes the switch as a click on its profile button: checked there, and
            # written to the mouse.
            d.wait_until(lambda: d.state(button, d.pyatspi.STATE_CHECKED), 10, what="Profile3 in the window")
            d.wait_until(lambda: self.active() == 2, 5, what="active profile 2")
            self.desk.activate()
            first = d.find(window, name="Profile1")
            d.wait_until(lambda: d.state(first, d.pyatspi.STATE_CHECKED), 10, what="Profile1 back in the window")
            d.wait_until(lambda: self.active() == 0, 5, what="active profile 0")
        finally:
            cfg.stop()


if __name__ == "__main__":
    unittest.main()
