"""The desktop harness itself: the configuration window appears on the accessibility bus with
its controls, keys typed with xdotool reach it, and ornctl reads the same store."""

import orn_desktop as d


class Harness(d.DesktopTest):
    def test_window_is_on_the_bus_and_takes_keys(self):
        w = self.program.window()
        tab = d.find(w, name="DPI")
        d.click(tab)
        d.wait_until(lambda: d.find_all(w, name="DPI1"), what="the DPI page")
        before = d.focused(w)
        d.key("Tab")
        d.wait_until(lambda: d.focused(w) is not None and d.focused(w) != before, what="focus to move")

    def test_ornctl_reads_the_private_store(self):
        self.assertIn("1", d.ornctl("show"))


if __name__ == "__main__":
    d.main()
