"""The configuration window on a Wayland compositor (weston): it shows and moves, the button
function menu and its "Basic" sub-menu open where they belong, every time, and the Single Key
dialog and the macro manager's recording take letters, F-keys, modifiers and arrows through the
window's own key path. Where a window really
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
TOP_ITEMS, BASIC_INDEX, SINGLE_KEY_INDEX = 17, 7, 5  # the function menu's top level
ADVANCED_INDEX, MEDIA_INDEX = 8, 9
# Keys typed into the Single Key dialog through the window's own key path (a Wayland compositor
# shows no program the keys of another), one slot each.
SINGLE_KEYS = [(3, "a"), (4, "F5"), (5, "shift"), (6, "Left")]


def pointer_to(x, y):
    if d.pointer() != (x, y):  # --sync waits for a motion, which a move to the same place never makes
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
        cls.desktop = settle(quiet=1.0)  # weston draws its background and panel after starting
        cls.mouse = d.Emulator()
        # On a Wayland desktop the X server sees no key of a Wayland window, so the hook library
        # captures none; here it would see xdotool's keys in Xvfb. Without an X display the keys
        # can come only through the window's own key path.
        cls.program = d.Program("OrnCfg", env={"DISPLAY": ""})
        cls.window = cls.program.window()
        # The window reads the mouse's settings after showing: the emulated mouse reports 500 Hz.
        d.wait_until(lambda: d.state(d.find(cls.window, name="500Hz"), pyatspi.STATE_CHECKED), 20,
                     what="the mouse's settings in the window")
        cls.shown = settle(quiet=0.5)
        cls.frame = screen.changed(cls.desktop, cls.shown)

    @classmethod
    def tearDownClass(cls):
        cls.program.stop()
        cls.mouse.stop()

    def on_screen(self, acc):
        """A control's rectangle on the screen: its place in the window plus the window's, as the
        screen shows it now."""
        x, y, w, h = extents(acc)
        pointer_to(1275, 1019)
        frame = screen.changed(self.desktop, settle())
        return frame[0] + x, frame[1] + y, w, h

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
        # Into the sub-menu, then back over the top level and down: each sub-menu follows.
        pointer_to(sub[0] + sub[2] // 2, hover[1])
        settle()
        for index, name in ((ADVANCED_INDEX, "Advanced"), (MEDIA_INDEX, "Media")):
            row = int(menu[1] + (index + 0.5) * item_height)
            pointer_to(menu[0] + menu[2] // 2, row)
            sub = screen.changed(before, settle(), ignore=menu,
                                 within=(menu[0] + menu[2] - 20, menu[1], 300, menu[3] + 200))
            self.assertIsNotNone(sub, "no sub-menu beside %s" % name)
            self.assertTrue(sub[1] - 4 <= row <= sub[1] + item_height + 4,
                            "sub-menu at %s, the %s item at y %d" % (sub, name, row))
            pointer_to(sub[0] + sub[2] // 2, row)
            settle()
        # Back on a plain item of the top level, where Escape closes the whole menu.
        pointer_to(menu[0] + menu[2] // 2, int(menu[1] + 0.5 * item_height))
        settle()
        pointer_to(1275, 1019)

    def open_menu_on(self, slot_name):
        slot = self.on_screen(d.find(self.window, name=slot_name))
        self.window_slot = slot
        at = (slot[0] + 10, slot[1] + slot[3] // 2)
        pointer_to(1275, 1019)
        self.before_menu = settle()
        d.click_at(*at)
        pointer_to(1275, 1019)
        return screen.changed(self.before_menu, settle(), ignore=slot, within=(at[0] - 20, at[1] - 20, 260, 520))

    def test_3_single_key_capture_in_the_window(self):
        for slot, key in SINGLE_KEYS:
            menu = self.open_menu_on("Button %d" % slot)
            self.assertIsNotNone(menu, "no menu on slot %d" % slot)
            d.click_at(menu[0] + menu[2] // 2, int(menu[1] + (SINGLE_KEY_INDEX + 0.5) * menu[3] / TOP_ITEMS))
            dialog = d.wait_until(lambda: self.dialog(), 10, what="the Single Key dialog")
            time.sleep(0.3)
            d.key(key)
            # The dialog is a window of its own: where the compositor put it comes from the screen.
            pointer_to(1275, 1019)
            frame = screen.changed(self.before_menu, settle(quiet=0.3), ignore=self.window_slot)
            ok = extents(d.find(dialog, name="OK", role=pyatspi.ROLE_PUSH_BUTTON))
            d.click_at(frame[0] + ok[0] + ok[2] // 2, frame[1] + ok[1] + ok[3] // 2)
            d.wait_until(lambda: not self.dialog(), 10, what="the Single Key dialog to close")
        apply = self.on_screen(d.find(self.window, name="Apply"))
        d.click_at(apply[0] + apply[2] // 2, apply[1] + apply[3] // 2)
        slots = [s for s, _ in SINGLE_KEYS]
        try:
            shown = d.wait_until(lambda: all("Single Key (" in l for l in self.buttons(slots)) and self.buttons(slots),
                                 20, what="the keys stored")
        except AssertionError:
            raise AssertionError("stored: %s" % self.buttons(slots))
        self.assertEqual(shown, ["3  Single Key (A)", "4  Single Key (F5)", "5  Single Key (L SHIFT)",
                                 "6  Single Key (LEFT ARROW)"])

    def dialog(self):
        return next((w for w in self.program.app if w is not None and d.showing(w) and w.name != self.window.name), None)

    def buttons(self, slots):
        lines = d.ornctl("show").splitlines()
        return [l.strip() for l in lines if l.strip().split(" ")[0] in [str(s) for s in slots]][:len(slots)]

    def test_4_window_moves_with_a_drag(self):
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

    def test_5_macro_recording_takes_the_keys_of_the_window(self):
        d.do_action(d.find(self.window, name="Button 7", role=pyatspi.ROLE_PUSH_BUTTON))
        for item in ("Macro", "Macro Manager"):
            level = d.wait_until(lambda: next((w for w in self.program.windows() if d.showing(w)
                                               and d.find_all(w, name=item, role=pyatspi.ROLE_MENU_ITEM)), None),
                                 what="menu item %r" % item)
            d.do_action(d.find(level, name=item, role=pyatspi.ROLE_MENU_ITEM))
        manager = self.program.window("MACRO MANAGER")
        stop = d.find(manager, name="Stop recording")
        d.do_action(d.find(manager, name="Start recording"))
        d.wait_until(lambda: d.state(stop, pyatspi.STATE_ENABLED), what="recording started")
        time.sleep(0.3)
        d.key("a", "F5", "Left")
        editor = d.find(manager, name="MACRO ACTION EDITOR:", role=pyatspi.ROLE_LIST)

        def keys():
            return [i.name for i in d.find_all(editor, role=pyatspi.ROLE_LIST_ITEM, only_showing=False)
                    if not i.name.endswith(" ms")]
        d.wait_until(lambda: len(keys()) >= 6, what="the keys in the live list")
        d.do_action(stop)
        d.wait_until(lambda: not d.state(stop, pyatspi.STATE_ENABLED), what="recording stopped")
        self.assertEqual(keys(), ["A Down", "A Up", "F5 Down", "F5 Up", "LEFT ARROW Down", "LEFT ARROW Up"])
        d.do_action(d.find(manager, name="CANCEL", role=pyatspi.ROLE_PUSH_BUTTON))
        question = self.program.window("Warning")
        d.do_action(d.find(question, name="OK", role=pyatspi.ROLE_PUSH_BUTTON))
        self.program.no_window("MACRO MANAGER")


if __name__ == "__main__":
    d.main()
