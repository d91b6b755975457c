"""A new user's walk through the configuration window: the real OrnCfg on a private X server,
clicked with xdotool and read through the accessibility bus. Start, every page, a function assigned
to a slot through the menu, the macro manager opened from the menu and closed, a key dialog, Apply,
then OK. The emulated mouse's memory and "ornctl show" are checked against bytes and texts worked
out by hand, and in the sanitizer build no ASan or UBSan report may appear.
"""

import glob
import os
import subprocess
import time

import pyatspi

import orn_desktop as d

REPORTS = os.path.join(d.ROOT or "/tmp", "sanitizer")
SANITIZER_ENV = {
    # Every report goes to a file the test reads; Qt's and the libraries' own allocations that
    # live until exit are not the program's faults, so leak reports are off.
    "ASAN_OPTIONS": "log_path=%s:detect_leaks=0:abort_on_error=0" % REPORTS,
    "UBSAN_OPTIONS": "log_path=%s:print_stacktrace=1" % REPORTS,
}


def click(acc):
    """Clicks the middle of the control; unlike a synchronised move, also when the pointer is
    already there (a second try on the same button)."""
    x, y, w, h = d.extents(acc)
    subprocess.run(["xdotool", "mousemove", str(x + w // 2), str(y + h // 2)], check=True, timeout=10)
    time.sleep(0.05)
    subprocess.run(["xdotool", "click", "1"], check=True, timeout=10)


def sanitizer_reports():
    return sorted(glob.glob(REPORTS + "*"))


class UserWalk(d.DesktopTest):
    @classmethod
    def setUpClass(cls):
        cls.mouse = d.Emulator()
        # The monitor as well: the window starts it when none runs.
        cls.program = d.Program("OrnCfg", env=SANITIZER_ENV)
        cls.app = cls.program.app

    def main_window(self):
        return self.program.window(name="Mouse Config")

    def open_menu_on(self, slot_name):
        click(d.find(self.main_window(), name=slot_name))
        return d.wait_until(lambda: self.menu_item("Basic"), what="the function menu")

    def menu_item(self, name):
        for w in self.program.windows():
            if w.name == "Mouse Config" or not d.showing(w):
                continue
            found = d.find_all(w, name=name, role=pyatspi.ROLE_MENU_ITEM)
            if found:
                return found[0]
        return None

    def choose(self, top, sub=None):
        """Clicks menu item `top`, then its sub-item `sub`, with the mouse."""
        click(d.wait_until(lambda: self.menu_item(top), what="menu item %r" % top))
        if sub is not None:
            click(d.wait_until(lambda: self.menu_item(sub), what="menu item %r" % sub))

    def click_until(self, find_control, done, what):
        """Clicks the control until done() holds: a window that has just been mapped may miss
        the first clicks; then its accessible action presses it."""
        for attempt in range(5):
            if attempt < 2:
                click(find_control())
            else:
                # The accessibility bus presses it wherever the window system put the window.
                d.do_action(find_control())
            try:
                return d.wait_until(done, 3, what=what)
            except AssertionError:
                continue
        showing = [(w.name, w.getRoleName()) for w in self.program.windows() if d.showing(w)]
        raise AssertionError("clicking never led to %s; showing: %r" % (what, showing))

    def closed(self, title):
        return not any(w is not None and w.name == title and d.showing(w) for w in self.program.windows())

    def dialog(self, name):
        return self.program.window(name=name, timeout=15)

    def window_holding(self, control):
        """The showing window, other than the main one, with a control of that name."""
        def find():
            for w in self.program.windows():
                if w.name != "Mouse Config" and d.showing(w) and d.find_all(w, name=control):
                    return w
            return None
        return d.wait_until(find, 15, what="a window with %r" % control)

    def test_walk(self):
        w = self.main_window()

        # Every page.
        for tab, shows in (("DPI", "DPI1"), ("LIGHT", None), ("INFO", None), ("MAIN", "Button 4")):
            page = d.find(w, name=tab, role=pyatspi.ROLE_PAGE_TAB)
            click(page)
            d.wait_until(lambda: d.state(page, pyatspi.STATE_SELECTED), what="page %s" % tab)
            if shows:
                d.find(w, name=shows)

        # "Copy" under "Basic" for the fourth button.
        self.open_menu_on("Button 4")
        self.choose("Basic", "Copy")
        d.wait_until(lambda: d.find(w, name="Button 4").description == "Copy", what="Button 4 to show Copy")

        # The macro manager from the third button's menu, closed with its OK.
        self.open_menu_on("Button 3")
        self.choose("Macro", "Macro Manager")
        manager = self.dialog("MACRO MANAGER")
        self.click_until(lambda: d.find(manager, name="OK", role=pyatspi.ROLE_PUSH_BUTTON),
                         lambda: self.closed("MACRO MANAGER"), "the macro manager to close")

        # "Single Key" on the fifth button: K, typed with the keyboard, then OK.
        self.open_menu_on("Button 5")
        self.choose("Single Key")
        single = self.window_holding("Single Key")
        title = single.name
        d.key("k")
        d.wait_until(lambda: "K" in d.text(d.find(single, name="Single Key")), what="K in the key box")
        self.click_until(lambda: d.find(single, name="OK", role=pyatspi.ROLE_PUSH_BUTTON),
                         lambda: self.closed(title), "the key dialog to close")

        # Apply: the button block of Profile1 at 0x0090 holds ten device slots of four bytes after
        # the count; the fourth button's slot (13..16) is combo code 0F, left Ctrl 01, the usage
        # of C 06, no second key.
        apply = d.find(w, name="Apply")
        click(apply)
        d.wait_until(lambda: self.mouse.memory()[0x0090 + 13:0x0090 + 17] == bytes([0x0F, 0x01, 0x06, 0x00]),
                     30, 0.3, "the Copy slot in the mouse")
        d.wait_until(lambda: d.state(apply, pyatspi.STATE_ENABLED), 30, what="the apply to end")
        shown = d.ornctl("show", "1")
        self.assertIn(" 4  Copy", shown)
        self.assertIn(" 5  Single Key (K)", shown)

        # OK applies again and closes the window.
        click(d.find(w, name="OK"))
        self.program.proc.wait(60)
        self.assertEqual(self.program.proc.returncode, 0, self.program.output())
        self.assertEqual(sanitizer_reports(), [], "\n".join(open(f).read() for f in sanitizer_reports()))
        self.assertNotIn("runtime error", self.program.output())


if __name__ == "__main__":
    d.main()
