"""A walk of every window of the configuration program as a screen reader sees it: each focusable
or actionable control is listed with its name and role, and none is unnamed or named twice
within its window. The listing is printed for the record."""

import pyatspi

import orn_desktop as d

MAIN_WINDOW = "Mouse Config"


class Walk(d.DesktopTest):
    def setUp(self):
        self.w = self.program.window(MAIN_WINDOW)

    def tearDown(self):
        d.close_dialogs(self.program, MAIN_WINDOW)

    def check(self, window, title):
        problems = d.walk(window, title)
        self.assertEqual(problems, [], title)

    def open_menu(self, slot="Button 5"):
        d.do_action(d.find(self.w, name="MAIN", role=pyatspi.ROLE_PAGE_TAB))
        d.do_action(d.find(self.w, name=slot, role=pyatspi.ROLE_PUSH_BUTTON))
        return d.wait_until(lambda: next((w for w in self.program.windows() if d.showing(w) and w.name != MAIN_WINDOW
                                          and d.find_all(w, role=pyatspi.ROLE_POPUP_MENU)), None),
                            what="the function menu")

    def choose(self, *path, slot="Button 5"):
        menu = self.open_menu(slot)
        for item in path:
            level = d.wait_until(lambda: next((w for w in self.program.windows() if d.showing(w)
                                               and w.name != MAIN_WINDOW
                                               and d.find_all(w, name=item, role=pyatspi.ROLE_MENU_ITEM)), None),
                                 what="menu item %r" % item)
            d.do_action(d.find(level, name=item, role=pyatspi.ROLE_MENU_ITEM))
        return menu

    def test_main_window_pages(self):
        tabs = [t.name for t in d.find_all(self.w, role=pyatspi.ROLE_PAGE_TAB)]
        self.assertGreaterEqual(len(tabs), 4)
        for tab in tabs:
            d.do_action(d.find(self.w, name=tab, role=pyatspi.ROLE_PAGE_TAB))
            d.wait_until(lambda: d.state(d.find(self.w, name=tab), pyatspi.STATE_SELECTED), what=tab)
            self.check(self.w, "main window, page %s" % tab)
        d.do_action(d.find(self.w, name="MAIN", role=pyatspi.ROLE_PAGE_TAB))

    def test_function_menu(self):
        menu = self.open_menu()
        self.check(menu, "function menu")
        d.key("Escape")
        d.wait_until(lambda: not d.showing(menu), what="the menu closed")

    def test_key_dialogs(self):
        for item, title in (("Single Key", "Single Key Setting"), ("Combo Key", "Combo Key Setting"),
                            ("Fire key...", "Fire Settings")):
            self.choose(item)
            box = self.program.window(title)
            self.check(box, title)
            d.do_action(d.find(box, name="Cancel", role=pyatspi.ROLE_PUSH_BUTTON))
            self.program.no_window(title)

    def test_warning(self):
        self.choose("Right Click", slot="Button 1")
        box = self.program.window("Warning")
        self.check(box, "warning: %s" % box.description)
        d.do_action(d.find(box, name="OK", role=pyatspi.ROLE_PUSH_BUTTON))
        self.program.no_window(box.name)

    def test_macro_manager_and_new_macro_dialog(self):
        self.choose("Macro", "Macro Manager")
        manager = self.program.window("MACRO MANAGER")
        self.check(manager, "macro manager")
        totals = [a.name for a in d.find_all(manager, role=pyatspi.ROLE_LABEL)
                  if a.name.startswith("TOTAL") and any(c.isdigit() for c in a.name)]
        self.assertEqual(sorted(totals), ["TOTAL ACTIONS 0 ENTRIES", "TOTAL ELAPSED TIME 0 MS"])
        d.do_action(d.find(manager, name="NEW", role=pyatspi.ROLE_PUSH_BUTTON))
        create = self.program.window("Create macro")
        self.check(create, "Create macro")
        d.do_action(d.find(create, name="Cancel", role=pyatspi.ROLE_PUSH_BUTTON))
        self.program.no_window("Create macro")
        d.do_action(d.find(manager, name="CANCEL", role=pyatspi.ROLE_PUSH_BUTTON))
        self.program.no_window("MACRO MANAGER")  # nothing changed: nothing to ask


if __name__ == "__main__":
    d.main()
