#!/usr/bin/python3
"""A blind user's way through the configuration window, keyboard only, with the installed screen
reader running: each step asserts what the reader said (its debug log), not what the
accessibility tree holds. Keys are held as a person holds them."""

import pyatspi

import orn_desktop as d
from orn_screen_reader import ScreenReader


class ScreenReaderWalk(d.DesktopTest):

    @classmethod
    def setUpClass(cls):
        # The reader first, so that it hears the window open.
        cls.reader = ScreenReader()
        try:
            super().setUpClass()
        except Exception:
            cls.reader.stop()
            raise

    @classmethod
    def tearDownClass(cls):
        super().tearDownClass()
        cls.reader.stop()

    def press(self, *combo, hear=()):
        return self.reader.press(*combo, hear=hear)

    def press_until(self, combo, wanted, most=60):
        """Presses `combo` until the reader says `wanted`."""
        for _ in range(most):
            said = self.press(*combo)
            if any(wanted.lower() in s.lower() for s in said):
                return said
        self.fail("%r never said after %d presses of %s" % (wanted, most, "+".join(combo)))

    def assertNeverSaid(self, said, *words):
        for w in words:
            self.assertFalse([s for s in said if w.lower() in s.lower()], "%r said in %r" % (w, said))

    def test_keyboard_alone(self):
        r = self.reader
        window = d.wait_until(lambda: next((w for w in self.program.windows() if d.showing(w)), None),
                              what="the window")
        # Start: the window's name.
        r.heard(window.name)

        # Every page: its name, and when chosen, that it shows and where it is among the five.
        self.press_until(("Tab",), "MAIN page tab")
        for n, page in enumerate(("DPI", "LIGHT", "INFO", "AUTO"), start=2):
            self.press("Down", hear=("%s page tab" % page,))
            self.press("space", hear=("%s page shown, %d of 5" % (page, n),))
        for page in ("INFO", "LIGHT", "DPI", "MAIN"):
            self.press("Up", hear=("%s page tab" % page,))
        self.press("space", hear=("MAIN page shown, 1 of 5",))

        # A profile switch.
        self.press_until(("Tab",), "Profile2")
        self.press("space", hear=("selected",))

        # The function menu of Button 5 and its "Basic" sub-menu: each item the keys reach.
        self.press_until(("shift", "Tab"), "Button 5 push button")
        # It opens on the slot's current function.
        self.press("Return", hear=("checked",))
        self.press("Home", hear=("Click",))
        for item in ("Right Click", "Middle Button", "Forward", "Backward", "Single Key", "Combo Key"):
            self.press("Down", hear=(item,))
        said = self.press("Down", hear=("Basic",))
        self.assertIn("collapsed", " ".join(said).lower())  # it has a sub-menu
        self.press("Right", hear=("Cut",))
        self.press("Down", hear=("Copy",))
        self.press("Left", hear=("Basic",))
        self.press("Up", hear=("Combo Key",))
        self.press("Up", hear=("Single Key",))
        # The reader's own Where Am I key is the reader's: the item is told, not chosen.
        said = self.press("KP_Enter", hear=("Single Key", "6 of 17"))
        self.assertNeverSaid(said, "Single Key Setting")

        # Single Key, arrived at with Return: the Return is not the key.
        said = self.press("Return", hear=("Single Key Setting",))
        self.assertNeverSaid(said, "Key taken")
        said = self.press("F5", hear=("Key taken: F5", "OK push button"))
        said = self.press("shift", "Tab", hear=("Single Key",))
        self.assertNeverSaid(said, "Key taken")
        said = self.press("Escape", hear=("Key taken: ESC", "OK push button"))
        self.press("Return", hear=("Button 5",))
        slot = d.find(window, name="Button 5", role=pyatspi.ROLE_PUSH_BUTTON)
        d.wait_until(lambda: slot.description == "ESC", what="the slot showing ESC")

        # A macro recorded from the macro manager and stopped by a key, which is not recorded.
        self.press_until(("Tab",), "Button 6 push button")
        self.press("Return", hear=("menu",))
        self.press("Home", hear=("Click",))
        self.press_until(("Down",), "Macro collapsed", most=12)
        self.press("Right", hear=("Macro Manager",))
        self.press("Return", hear=("MACRO MANAGER",))
        manager = self.program.window("MACRO MANAGER")
        self.press_until(("Tab",), "Start recording push button", most=20)
        said = self.press("space", hear=("Stop recording",))
        self.assertIn("Escape stops the recording", " ".join(said))
        for k in ("a", "b"):
            self.press(k)
        self.press("Escape", hear=("Recording stopped",))
        actions = d.find(manager, name="MACRO ACTION EDITOR:", role=pyatspi.ROLE_LIST)
        recorded = [a.name.strip() for a in d.find_all(actions, role=pyatspi.ROLE_LIST_ITEM)]
        self.assertEqual(recorded, ["A Down", "A Up", "B Down", "B Up"])  # no Escape, no reader keys
        self.press_until(("Tab",), "OK push button", most=30)
        self.press("space")
        self.program.no_window("MACRO MANAGER")

        # Apply: its result is said, and the focus stays on Apply.
        self.press_until(("Tab",), "Apply push button")
        said = self.press("space", hear=("Applied and verified",))
        print("apply:", said)
        apply_button = d.find(window, name="Apply", role=pyatspi.ROLE_PUSH_BUTTON)
        self.assertTrue(d.state(apply_button, pyatspi.STATE_FOCUSED))


if __name__ == "__main__":
    d.main()
