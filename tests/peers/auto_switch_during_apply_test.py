"""The monitor's automatic switch while ornctl applies, with the configuration window closed: a
real focus change on an X11 desktop (openbox) during the apply. The switch waits for the apply and
happens after it, never inside it: the apply succeeds, the mouse ends on the ruled profile, the
store says the same, and `ornctl verify all` agrees."""

import os
import subprocess
import time
import unittest

import orn_desktop as d

ACTIVE_PROFILE = 0x0043  # the mouse's active-profile byte
ROUNDS = 6


class Window(d.Process):
    def __init__(self, instance, cls):
        super().__init__([os.path.join(d.BIN, "orn-test-window"), instance, cls], instance + ".log")
        self.id = d.wait_until(lambda: subprocess.run(["xdotool", "search", "--classname", "^%s$" % instance],
                                                      capture_output=True, text=True).stdout.split(),
                               what="window " + instance)[0]

    def activate(self):
        subprocess.run(["xdotool", "windowactivate", "--sync", self.id], check=True, timeout=10)


class AutoSwitchDuringApply(unittest.TestCase):
    def setUp(self):
        self.mouse = d.Emulator()
        d.ornctl("auto", "add", "OrnGame", "3")
        self.desk, self.game = Window("orn-desk", "OrnDesk"), Window("orn-game", "OrnGame")
        self.desk.activate()
        self.monitor = d.Process([os.path.join(d.BIN, "OrnMon")], "OrnMon.log")

    def tearDown(self):
        self.monitor.stop()
        for w in (self.desk, self.game):
            w.stop()
        self.mouse.stop()

    def active(self):
        return self.mouse.memory()[ACTIVE_PROFILE]

    def stored(self):
        return d.ornctl("reg", "list")

    def test_the_switch_comes_after_the_apply(self):
        time.sleep(1.5)  # the monitor is up and has seen the desk window
        mismatches = 0
        for round_ in range(ROUNDS):
            with self.subTest(round=round_):
                self.desk.activate()
                d.wait_until(lambda: self.active() == 0, 10, what="the profile from before")
                reports = len(self.mouse.reports())
                apply = subprocess.Popen([os.path.join(d.BIN, "ornctl"), "apply", "--all"],
                                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
                d.wait_until(lambda: "SET" in self.mouse.reports()[reports:], 20, 0.005, "the apply writing")
                self.game.activate()
                out, err = apply.communicate(timeout=60)
                self.assertEqual(apply.returncode, 0, out + err)
                d.wait_until(lambda: self.active() == 2, 40, what="the ruled profile after the apply")
                d.wait_until(lambda: "ProfileID  REG_DWORD  4 bytes  = 2" in self.stored(), 10, what="ProfileID 2")
                verify = subprocess.run([os.path.join(d.BIN, "ornctl"), "verify", "all"],
                                        capture_output=True, text=True, timeout=60)
                if verify.returncode != 0:
                    mismatches += 1
                self.assertEqual(verify.returncode, 0, verify.stdout + verify.stderr)
        print("[ figures ] %d rounds of an automatic switch during an apply: %d mismatches" % (ROUNDS, mismatches))


if __name__ == "__main__":
    unittest.main()
