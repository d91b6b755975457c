"""The configuration window on a Wayland compositor (weston): it shows and moves, and the button
function menu and its "Basic" sub-menu open where they belong, every time. Where a window really
is comes from the screen itself (Xvfb's frame buffer, which holds weston's output); a Wayland
client knows positions relative to its own windows only."""

import os
import subprocess
import time
import unittest

import orn_desktop as d
import pyatspi
import screen

SLOT_CAPTION = "Button 1"  # the slot of the mouse's first button
TOP_ITEMS, BASIC_INDEX = 17, 7  # the function menu's top level


def pointer_to(x, y):
    subprocess.run(["xdotool", "mousemove", "--sync", str(x), str(y)], check=True, timeout=10)


def settle(quiet=0.15, timeout=8.0):
    """The screen once it has not changed for `quiet` seconds."""
    last = screen.shot()
    still_since = time.monotonic()
    end = still_since + timeout
    while time.monotonic() < end:
        time.sleep(0.05)
        now = screen.shot()
        if now[2] != last[2]:
            last, still_since = now, time.monotonic()
        elif time.monotonic() - still_since >= quiet:
            return now
    return last


def extents(acc):
    e = acc.queryComponent().getExtents(pyatspi.WINDOW_COORDS)
    return e.x, e.y, e.width, e.height


class Wayland(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        pointer_to(1275, 1019)
        cls.desktop = settle()
        cls.mouse = d.Emulator()
        cls.program = d.Program("OrnCfg")
        cls.window = cls.program.window()
        d.find(cls.window, name=SLOT_CAPTION)
        cls.shown = settle(quiet=1.0)  # the window reads the mouse's settings after showing
        cls.frame = screen.changed(cls.desktop, cls.shown)

    @classmethod
    def tearDownClass(cls):
        cls.program.stop()
        cls.mouse.stop()

    def on_screen(self, acc):
        """A control's rectangle on the screen: its place in the window plus the window's."""
        x, y, w, h = extents(acc)
        return self.frame[0] + x, self.frame[1] + y, w, h

    def test_1_window_shows_whole(self):
        self.assertIsNotNone(self.frame, "the window did not appear on the screen")
        wx, wy, ww, wh = extents(self.window)
        self.assertEqual((self.frame[2], self.frame[3]), (ww, wh), "the window on the screen is not the window")

    def test_2_function_menu_opens_at_the_click_every_time(self):
        slot = self.on_screen(d.find(self.window, name=SLOT_CAPTION))
        places = []
        for i in range(4):
            before = settle()
            at = (slot[0] + 10 + 5 * i, slot[1] + slot[3] // 2)
            d.click_at(*at)
            pointer_to(1275, 1019)
            # Near the click: the menu is about 200 by 420 pixels.
            after = settle()
            menu = screen.changed(before, after, ignore=slot, within=(at[0] - 20, at[1] - 20, 260, 520))
            if os.environ.get("ORN_SAVE_SCREENS"):
                screen.save_png(before, "/tmp/orn-wayland-%d-before.png" % i)
                screen.save_png(after, "/tmp/orn-wayland-%d-after.png" % i)
            self.assertIsNotNone(menu, "open %d: no menu appeared" % (i + 1))
            # The menu's corner is at the click (the placement the function menu asks for).
            self.assertLessEqual(abs(menu[0] - at[0]) + abs(menu[1] - at[1]), 4,
                                 "open %d: menu at %s, clicked at %s" % (i + 1, menu[:2], at))
            places.append((menu[0] - at[0], menu[1] - at[1], menu[2], menu[3]))
            if i == 3:
                self.open_basic(menu)
            d.key("Escape")
            settle()
        self.assertEqual(len(set(places)), 1, places)

    def open_basic(self, menu):
        """Hovers "Basic", the 8th of the menu's 17 items of equal height: its sub-menu opens beside
        it, against the menu's right edge."""
        item_height = menu[3] / TOP_ITEMS
        hover = (menu[0] + menu[2] // 2, int(menu[1] + (BASIC_INDEX + 0.5) * item_height))
        before = settle()
        pointer_to(*hover)
        sub = screen.changed(before, settle(), ignore=menu,
                             within=(menu[0] + menu[2] - 20, menu[1], 300, menu[3] + 200))
        self.assertIsNotNone(sub, "no sub-menu appeared")
        self.assertLessEqual(abs(sub[0] - (menu[0] + menu[2])), 4, "sub-menu at %s beside a menu at %s" % (sub, menu))
        self.assertTrue(sub[1] - 4 <= hover[1] <= sub[1] + item_height + 4,
                        "sub-menu at %s, the Basic item at y %d" % (sub, hover[1]))
        pointer_to(1275, 1019)

    def test_3_window_moves_with_a_drag(self):
        before = self.frame
        grab = (before[0] + 330, before[1] + 20)  # the title area, beside the logo
        pointer_to(*grab)
        subprocess.run(["xdotool", "mousedown", "1"], check=True, timeout=10)
        time.sleep(0.3)  # the compositor starts the move when the program asks for it
        for step in range(1, 11):
            pointer_to(grab[0] + 12 * step, grab[1] + 6 * step)
        time.sleep(0.3)
        subprocess.run(["xdotool", "mouseup", "1"], check=True, timeout=10)
        pointer_to(1275, 1019)
        moved = screen.changed(self.desktop, settle(quiet=0.3))
        self.assertEqual((moved[0] - before[0], moved[1] - before[1]), (120, 60), "window now at %s" % (moved,))
        type(self).frame = moved


if __name__ == "__main__":
    d.main()
