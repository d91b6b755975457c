#!/usr/bin/python3
"""The function menu with a real pointer (xdotool motion on the X server): down the top level,
into a sub-menu, back out over the top level and across the other sub-menus; a click on an item
with a sub-menu opens it."""

import subprocess
import time

import pyatspi

import orn_desktop as d

MAIN_WINDOW = "Mouse Config"


def glide(x, y, steps=8):
    """Moves the pointer to (x, y) in small steps, as a hand does."""
    x0, y0 = d.pointer()
    last = (x0, y0)
    for i in range(1, steps + 1):
        p = (x0 + (x - x0) * i // steps, y0 + (y - y0) * i // steps)
        if p != last:  # xdotool waits for a motion that never comes otherwise
            d.move_pointer(*p)
            last = p
        time.sleep(0.02)


def centre(acc):
    x, y, w, h = d.extents(acc)
    return x + w // 2, y + h // 2


class MenuPointer(d.DesktopTest):

    def item(self, name):
        """The showing menu item of that name, in any open level."""
        def find():
            for w in self.program.windows():
                if d.showing(w):
                    for i in d.find_all(w, name=name, role=pyatspi.ROLE_MENU_ITEM):
                        return i
            return None
        return d.wait_until(find, what="menu item %r" % name)

    def shows(self, name):
        return any(d.find_all(w, name=name, role=pyatspi.ROLE_MENU_ITEM)
                   for w in self.program.windows() if d.showing(w))

    def test_the_menu_follows_the_pointer(self):
        w = self.program.window(MAIN_WINDOW)
        slot = d.find(w, name="Button 2", role=pyatspi.ROLE_PUSH_BUTTON)
        d.click(slot)
        glide(*centre(self.item("Click")))
        for name in ("Right Click", "Single Key", "Combo Key", "Basic"):
            glide(*centre(self.item(name)))
        d.wait_until(lambda: self.shows("Cut"), what="Basic's sub-menu")
        glide(*centre(self.item("Cut")))
        glide(*centre(self.item("Copy")))
        # Back over the top level and down: each sub-menu follows.
        glide(*centre(self.item("Basic")))
        glide(*centre(self.item("Advanced")))
        d.wait_until(lambda: self.shows("Switch Window"), what="Advanced's sub-menu")
        d.wait_until(lambda: not self.shows("Cut"), what="Basic's sub-menu to close")
        glide(*centre(self.item("Switch Window")))
        glide(*centre(self.item("Media")))
        d.wait_until(lambda: self.shows("Play/Pause"), what="Media's sub-menu")
        glide(*centre(self.item("Macro")))
        d.wait_until(lambda: self.shows("Macro Manager"), what="Macro's sub-menu")
        # Into a sub-menu, then a click on a top-level item with a sub-menu opens it.
        glide(*centre(self.item("Macro Manager")))
        basic = self.item("Basic")
        glide(*centre(basic))
        subprocess.run(["xdotool", "click", "1"], check=True, timeout=10)
        d.wait_until(lambda: self.shows("Cut"), what="Basic's sub-menu after a click")
        d.key("Escape")
        d.wait_until(lambda: not self.shows("Click"), what="the menu to close")


if __name__ == "__main__":
    d.main()
