"""The configuration window open while ornctl stores: it shows what ornctl stored, its Apply writes
no stale value, and the current profile agrees in the window, the store and the mouse."""

import os
import struct

import orn_desktop as d
import pyatspi

# Where a profile record keeps its pointer speed and wheel lines (little-endian words).
POINTER_SPEED_OFFSET = 75438
WHEEL_LINES_OFFSET = 75432


def shown_profile(window):
    """The number of the profile button the window shows as checked."""
    for k in range(1, 6):
        if d.state(d.find(window, name="Profile%d" % k), pyatspi.STATE_CHECKED):
            return k
    return None


def apply_and_wait(window, mouse):
    """Runs the window's Apply and waits until the mouse has been sent the whole sequence (its
    last report is the profile command 1) and the window takes clicks again."""
    before = len(mouse.reports().splitlines())
    d.do_action(d.find(window, name="Apply"))

    def ended():
        lines = mouse.reports().splitlines()[before:]
        sets = [line.split() for line in lines if line.startswith("SET")]
        return sets and sets[-1][2] == "01"
    d.wait_until(ended, timeout=30, what="the apply to end")
    d.wait_until(lambda: d.state(d.find(window, name="Apply"), pyatspi.STATE_ENABLED), what="Apply to take clicks")


def stored_line(slot, prefix):
    return next(line for line in d.ornctl("show", str(slot)).splitlines() if line.startswith(prefix))


class WindowFollows(d.DesktopTest):
    def test_window_follows_what_ornctl_stores(self):
        w = self.program.window()
        speed = d.find(w, name="Mouse Point Speed", role=pyatspi.ROLE_SLIDER)
        self.assertEqual(shown_profile(w), 1)

        # A profile file for Profile2 with pointer speed 3 and wheel lines 7.
        path = os.path.join(d.ROOT, "p2.gpf")
        d.ornctl("export", "2", path)
        with open(path, "r+b") as f:
            data = bytearray(f.read())
            struct.pack_into("<H", data, POINTER_SPEED_OFFSET, 3)
            struct.pack_into("<H", data, WHEEL_LINES_OFFSET, 7)
            f.seek(0)
            f.write(data)

        d.ornctl("switch", "2")
        d.wait_until(lambda: shown_profile(w) == 2, what="the window to show Profile2")
        d.ornctl("import", path)
        d.wait_until(lambda: d.value(speed)[0] == 3, what="the imported pointer speed in the window")
        d.ornctl("switch", "1")
        d.wait_until(lambda: shown_profile(w) == 1, what="the window to show Profile1")
        apply_and_wait(w, self.mouse)
        self.assertIn("Pointer speed 3,", stored_line(2, "Pointer speed"))
        self.assertIn("wheel 7 lines", stored_line(2, "Pointer speed"))

        d.ornctl("restore", "all")
        factory = stored_line(1, "Pointer speed")
        d.ornctl("switch", "3")
        d.wait_until(lambda: shown_profile(w) == 3, what="the window to show Profile3")
        apply_and_wait(w, self.mouse)
        self.assertEqual(self.mouse.memory()[0x0043], 2)  # the mouse's active profile is Profile3
        self.assertIn("Profile3 (current)", d.ornctl("show"))
        self.assertEqual(stored_line(2, "Pointer speed"), factory)  # the old 3/7 did not come back
        out = os.path.join(d.ROOT, "profile-id")
        d.ornctl("reg", "get", "software\\OrnTZ740gmmouse", "ProfileID", out)
        with open(out, "rb") as f:
            self.assertEqual(f.read(), bytes([2, 0, 0, 0]))


if __name__ == "__main__":
    d.main()
