"""The configuration window driven as a screen reader drives it: every action returns at once and
then does what a click does, and the controls are named and given the roles that fit."""

import pyatspi

import orn_desktop as d

MAIN_WINDOW = "Mouse Config"


class ConfigWindow(d.DesktopTest):
    def setUp(self):
        self.w = self.program.window(MAIN_WINDOW)

    def tearDown(self):
        d.close_dialogs(self.program, MAIN_WINDOW)

    def act(self, control, action=None):
        what = "%r on %r" % (action or d.actions(control)[0], control.name)  # before it may change
        self.assertQuick(d.do_action(control, action), what=what)

    def tab(self, name):
        self.act(d.find(self.w, name=name, role=pyatspi.ROLE_PAGE_TAB))

    def choose(self, slot, *path):
        """Opens the function menu on a button slot and runs the items of path, each at once."""
        self.tab("MAIN")
        self.act(d.find(self.w, name=slot, role=pyatspi.ROLE_PUSH_BUTTON))
        for item in path:
            menu = d.wait_until(lambda: [m for m in self.program.windows() if d.showing(m) and m.name != MAIN_WINDOW
                                         and d.find_all(m, name=item, role=pyatspi.ROLE_MENU_ITEM)],
                                what="menu item %r" % item)[0]
            self.act(d.find(menu, name=item, role=pyatspi.ROLE_MENU_ITEM))

    def test_page_tabs_are_tabs_and_their_action_shows_the_page(self):
        for name, control in (("DPI", "DPI1"), ("LIGHT", None), ("INFO", None), ("MAIN", "Button 1")):
            self.tab(name)
            tab = d.find(self.w, name=name, role=pyatspi.ROLE_PAGE_TAB)
            d.wait_until(lambda: d.state(tab, pyatspi.STATE_SELECTED), what="tab %s selected" % name)
            selected = [t.name for t in d.find_all(self.w, role=pyatspi.ROLE_PAGE_TAB)
                        if d.state(t, pyatspi.STATE_SELECTED)]
            self.assertEqual(selected, [name])
            if control:
                d.find(self.w, name=control)

    def test_profile_buttons_are_radio_buttons_and_their_action_switches_the_profile(self):
        self.act(d.find(self.w, name="Profile2", role=pyatspi.ROLE_RADIO_BUTTON))
        d.wait_until(lambda: d.ornctl("show").startswith("Profile2 (current)"), what="profile 2 stored as current")
        checked = [b.name for b in d.find_all(self.w, role=pyatspi.ROLE_RADIO_BUTTON)
                   if b.name.startswith("Profile") and d.state(b, pyatspi.STATE_CHECKED)]
        self.assertEqual(checked, ["Profile2"])
        self.assertEqual(self.mouse.memory()[0x43], 1)
        self.act(d.find(self.w, name="Profile1", role=pyatspi.ROLE_RADIO_BUTTON))
        d.wait_until(lambda: d.ornctl("show").startswith("Profile1 (current)"), what="profile 1 again")

    def test_dpi_levels_switch_on_and_off_and_sliders_speak_dpi(self):
        self.tab("DPI")
        level = d.find(self.w, name="DPI3", role=pyatspi.ROLE_CHECK_BOX)
        slider = d.find(self.w, name="X-AXIS DPI3", role=pyatspi.ROLE_SLIDER)
        link = d.find(self.w, name="DPI3 Link XY", role=pyatspi.ROLE_CHECK_BOX)
        self.assertTrue(d.state(level, pyatspi.STATE_CHECKED), "an enabled level reads checked")
        self.assertEqual(d.value(slider), (4000.0, 50.0, 16400.0))

        self.act(level)
        d.wait_until(lambda: not d.state(level, pyatspi.STATE_CHECKED), what="DPI3 off")
        d.wait_until(lambda: not d.state(slider, pyatspi.STATE_ENABLED), what="the DPI3 slider disabled")
        self.assertFalse(d.state(link, pyatspi.STATE_ENABLED))

        self.act(level)
        d.wait_until(lambda: d.state(level, pyatspi.STATE_CHECKED), what="DPI3 on again")
        d.wait_until(lambda: d.state(slider, pyatspi.STATE_ENABLED), what="the DPI3 slider enabled")

        # The current level is told apart; setting a slider takes DPI.
        self.assertTrue(d.state(d.find(self.w, name="DPI1", role=pyatspi.ROLE_CHECK_BOX), pyatspi.STATE_ACTIVE))
        self.assertFalse(d.state(level, pyatspi.STATE_ACTIVE))
        slider.queryValue().currentValue = 1000
        d.wait_until(lambda: d.value(slider)[0] == 1000.0, what="the slider at 1000 DPI")
        self.tab("MAIN")

    def test_a_menu_item_that_warns_returns_at_once_and_the_warning_is_named(self):
        self.choose("Button 1", "Right Click")
        box = self.program.window(role=pyatspi.ROLE_DIALOG)
        self.assertEqual(box.name, "Warning")
        self.assertIn("Click", box.description)
        d.key("Return")
        self.program.no_window("Warning!")

    def test_a_menu_item_that_opens_a_key_dialog_returns_at_once(self):
        self.choose("Button 5", "Single Key")
        box = self.program.window("Single Key Setting")
        self.assertEqual(box.getRole(), pyatspi.ROLE_DIALOG)
        self.assertIn("single key", box.description)
        self.act(d.find(box, name="Cancel"))
        self.program.no_window("Single Key Setting")


    def test_keyboard_alone_assigns_tab_through_the_single_key_dialog(self):
        self.tab("MAIN")
        slot = d.find(self.w, name="Button 5", role=pyatspi.ROLE_PUSH_BUTTON)
        d.move_pointer(5, 5)  # the pointer far from the slot
        slot.queryComponent().grabFocus()
        d.wait_until(lambda: d.state(slot, pyatspi.STATE_FOCUSED), what="the slot focused")
        d.key("Return")
        menu = d.wait_until(lambda: next((m for w in self.program.windows() if d.showing(w)
                                          for m in d.find_all(w, role=pyatspi.ROLE_POPUP_MENU)), None),
                            what="the function menu")
        # Opened beside the slot, not at the pointer.
        sx, sy, sw, sh = d.extents(slot)
        mx, my, _, _ = d.extents(menu)
        self.assertLess(abs(mx - (sx + sw)), 40, "menu at x %d, slot ends at %d" % (mx, sx + sw))
        self.assertLess(abs(my - sy), 200)

        def selected():
            return [i.name for i in d.find_all(menu, role=pyatspi.ROLE_MENU_ITEM) if d.state(i, pyatspi.STATE_SELECTED)]
        items = [i.name for i in d.find_all(menu, role=pyatspi.ROLE_MENU_ITEM)]
        for _ in range(20):
            now = selected()
            if now == ["Single Key"]:
                break
            d.key("Up" if now and items.index(now[0]) > items.index("Single Key") else "Down")
        self.assertEqual(selected(), ["Single Key"])
        d.key("Return")

        box = self.program.window("Single Key Setting")
        key_box = d.find(box, name="Single Key", role=pyatspi.ROLE_TEXT)
        ok = d.find(box, name="OK", role=pyatspi.ROLE_PUSH_BUTTON)
        d.wait_until(lambda: d.state(key_box, pyatspi.STATE_FOCUSED), what="the key box focused")
        self.assertIn("Tab", key_box.description)  # the way out is told
        # Escape is a key to take: the dialog stays, the focus moves on to OK.
        d.key("Escape")
        d.wait_until(lambda: d.text(key_box) == "ESC", what="Escape taken")
        d.wait_until(lambda: d.state(ok, pyatspi.STATE_FOCUSED), what="the focus on OK")
        self.assertTrue(d.showing(box))
        # Back into the box, Tab is taken too; then Return on OK closes the dialog.
        d.key("shift+Tab")
        d.wait_until(lambda: d.state(key_box, pyatspi.STATE_FOCUSED), what="the key box focused again")
        d.key("Tab")
        d.wait_until(lambda: d.text(key_box) == "TAB", what="Tab taken")
        d.wait_until(lambda: d.state(ok, pyatspi.STATE_FOCUSED), what="the focus on OK again")
        d.key("Return")
        self.program.no_window("Single Key Setting")
        d.wait_until(lambda: slot.description == "TAB", what="the slot showing TAB")

    def test_the_macro_manager_item_returns_at_once(self):
        self.choose("Button 6", "Macro", "Macro Manager")
        manager = self.program.window("MACRO MANAGER")
        d.find(manager, name="Delete macro", role=pyatspi.ROLE_PUSH_BUTTON)
        d.find(manager, name="Delete action", role=pyatspi.ROLE_PUSH_BUTTON)
        # The check boxes and record buttons do on Toggle what a click does.
        delay = d.find(manager, name="Default delay", role=pyatspi.ROLE_SPIN_BUTTON)
        self.assertFalse(d.state(delay, pyatspi.STATE_ENABLED))
        self.act(d.find(manager, name="INSERT DEFAULT DELAY", role=pyatspi.ROLE_CHECK_BOX))
        d.wait_until(lambda: d.state(delay, pyatspi.STATE_ENABLED), what="the default delay box enabled")
        stop = d.find(manager, name="Stop recording")
        self.act(d.find(manager, name="Start recording"))
        d.wait_until(lambda: d.state(stop, pyatspi.STATE_ENABLED), what="recording started")
        self.act(stop)
        d.wait_until(lambda: not d.state(stop, pyatspi.STATE_ENABLED), what="recording stopped")
        self.act(d.find(manager, name="CANCEL", role=pyatspi.ROLE_PUSH_BUTTON))
        question = self.program.window("Warning")
        self.act(d.find(question, name="OK", role=pyatspi.ROLE_PUSH_BUTTON))
        self.program.no_window("MACRO MANAGER")

    def test_combo_key_dialog_takes_a_combination_then_enter_is_ok(self):
        self.choose("Button 7", "Combo Key")
        box = self.program.window("Combo Key Setting")
        key_box = d.find(box, name="Combo Key", role=pyatspi.ROLE_TEXT)
        ok = d.find(box, name="OK", role=pyatspi.ROLE_PUSH_BUTTON)
        d.wait_until(lambda: d.state(key_box, pyatspi.STATE_FOCUSED), what="the key box focused")
        d.key("ctrl+shift+Escape")
        d.wait_until(lambda: d.text(key_box) == "Ctrl+Shift+ESC", what="the combination taken")
        d.wait_until(lambda: d.state(ok, pyatspi.STATE_FOCUSED), what="the focus on OK")
        d.key("Return")
        self.program.no_window("Combo Key Setting")
        slot = d.find(self.w, name="Button 7", role=pyatspi.ROLE_PUSH_BUTTON)
        d.wait_until(lambda: slot.description.startswith("Ctrl+Shif"), what="the slot showing the combination")

if __name__ == "__main__":
    d.main()
