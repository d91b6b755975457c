"""Drives the real programs on the private desktop that run-desktop-test prepares: starts the
emulated mouse and a program, finds controls on the accessibility bus (AT-SPI, as screen readers
see them), runs their actions, types keys with xdotool and reads the stored settings with ornctl.
"""

import glob
import os
import subprocess
import sys
import time
import unittest
import warnings

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402
import pyatspi  # noqa: E402

# pyatspi calls the library's older names.
warnings.filterwarnings("ignore", category=DeprecationWarning)

BIN = os.environ.get("ORN_BIN", "")
ROOT = os.environ.get("ORN_DESKTOP_ROOT", "")

# A blocked program must not stall the test for the library's default 25 s per call.
Atspi.set_timeout(5000, 15000)


def wait_until(predicate, timeout=10.0, interval=0.05, what="condition"):
    """Calls predicate until it returns a true value, which is returned; fails after timeout."""
    end = time.monotonic() + timeout
    last_error = None
    while True:
        try:
            value = predicate()
            if value:
                return value
        except Exception as e:  # the tree changes under us while windows open and close
            last_error = e
        if time.monotonic() >= end:
            raise AssertionError("timed out waiting for %s%s" % (what, " (%s)" % last_error if last_error else ""))
        time.sleep(interval)


def ornctl(*args, check=True):
    """Runs ornctl from the build with the given arguments and returns its standard output."""
    r = subprocess.run([os.path.join(BIN, "ornctl"), *args], capture_output=True, text=True, timeout=30)
    if check and r.returncode != 0:
        raise AssertionError("ornctl %s failed (%d): %s" % (" ".join(args), r.returncode, r.stderr))
    return r.stdout


# ---- keyboard and mouse (xdotool on the private X server)

def key(*keys, delay_ms=30):
    """Presses and releases each key (xdotool names: Tab, Escape, Return, space, ctrl+a, ...)."""
    subprocess.run(["xdotool", "key", "--delay", str(delay_ms), *keys], check=True, timeout=10)


def type_text(text):
    subprocess.run(["xdotool", "type", "--delay", "30", text], check=True, timeout=30)


def click_at(x, y, button=1):
    subprocess.run(["xdotool", "mousemove", "--sync", str(x), str(y), "click", str(button)], check=True, timeout=10)


def move_pointer(x, y):
    subprocess.run(["xdotool", "mousemove", "--sync", str(x), str(y)], check=True, timeout=10)


def click(acc, button=1):
    """Clicks the middle of the control with the mouse."""
    x, y, w, h = extents(acc)
    click_at(x + w // 2, y + h // 2, button)


def pointer():
    out = subprocess.run(["xdotool", "getmouselocation", "--shell"], capture_output=True, text=True,
                         check=True, timeout=10).stdout
    v = dict(line.split("=", 1) for line in out.split())
    return int(v["X"]), int(v["Y"])


# ---- processes

class Process:
    """A program started for the test; ended (and waited for) by stop()."""

    def __init__(self, args, log_name):
        self.log_path = os.path.join(ROOT or "/tmp", log_name)
        self.log = open(self.log_path, "w")
        self.proc = subprocess.Popen(args, stdout=self.log, stderr=subprocess.STDOUT)

    def running(self):
        return self.proc.poll() is None

    def stop(self, timeout=10):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(timeout)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait(5)
        self.log.close()
        return self.proc.returncode

    def output(self):
        self.log.flush()
        with open(self.log_path) as f:
            return f.read()


class Emulator(Process):
    """The emulated mouse on its real socket, with its report log."""

    def __init__(self, *extra):
        self.report_log = os.path.join(ROOT or "/tmp", "emu-reports.log")
        super().__init__([os.path.join(BIN, "ornmouse-emu"), "run", "--log", self.report_log, *extra], "emu.log")
        folder = os.path.join(os.environ["XDG_RUNTIME_DIR"], "orn-hidemu")
        wait_until(lambda: glob.glob(os.path.join(folder, "*.sock")), 10, what="the emulated mouse's socket")

    def memory(self):
        """The mouse's 65536 bytes of memory."""
        path = os.path.join(ROOT or "/tmp", "memory.bin")
        subprocess.run([os.path.join(BIN, "ornmouse-emu"), "dump", path], check=True, timeout=20)
        with open(path, "rb") as f:
            return f.read()

    def reports(self):
        if not os.path.exists(self.report_log):
            return ""
        with open(self.report_log) as f:
            return f.read()


def desktop():
    return pyatspi.Registry.getDesktop(0)


def application(name, timeout=20):
    """The program's accessible application once it shows at least one window."""
    def find():
        for app in desktop():
            if app is not None and app.name == name and app.childCount > 0:
                return app
        return None
    return wait_until(find, timeout, 0.1, "%s on the accessibility bus" % name)


class Program(Process):
    """One of the suite's windowed programs, started on the private desktop."""

    def __init__(self, name, *args, env=None):
        e = dict(os.environ)
        e.update(env or {})
        self.name = name
        self.proc = None
        self.log_path = os.path.join(ROOT or "/tmp", name + ".log")
        self.log = open(self.log_path, "w")
        self.proc = subprocess.Popen([os.path.join(BIN, name), *args], stdout=self.log,
                                     stderr=subprocess.STDOUT, env=e)
        self.app = application(name)

    def windows(self):
        return [w for w in self.app if w is not None]

    def window(self, name=None, role=None, timeout=10):
        """A showing top-level window of the program, by name and/or role."""
        def find():
            for w in self.app:
                if w is None or not showing(w):
                    continue
                if (name is None or w.name == name) and (role is None or w.getRole() == role):
                    return w
            return None
        return wait_until(find, timeout, 0.05, "window %r" % (name or role))

    def no_window(self, name, timeout=10):
        wait_until(lambda: not any(w is not None and w.name == name and showing(w) for w in self.app),
                   timeout, 0.05, "window %r to close" % name)


def close_dialogs(program, keep):
    """Closes what a failed test left open: every showing window but `keep`, by its Cancel button
    (or CANCEL), else by Escape."""
    for _ in range(5):
        open_ = [w for w in program.windows() if showing(w) and w.name != keep]
        if not open_:
            return
        w = open_[-1]
        cancel = find_all(w, predicate=lambda a: a.name.lower() == "cancel" and actions(a))
        if cancel:
            do_action(cancel[0])
        else:
            key("Escape")
        time.sleep(0.3)


# ---- the accessible tree

def showing(acc):
    try:
        return acc.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return False


def state(acc, s):
    return acc.getState().contains(s)


def role_name(acc):
    return acc.getRoleName()


def descendants(acc, only_showing=True):
    """Every descendant of acc, depth first; hidden subtrees are skipped when only_showing."""
    out = []
    stack = [acc]
    while stack:
        a = stack.pop()
        try:
            n = a.childCount
        except Exception:
            continue
        kids = []
        for i in range(n):
            try:
                c = a.getChildAtIndex(i)
            except Exception:
                c = None
            if c is None or (only_showing and not showing(c)):
                continue
            kids.append(c)
        out.extend(kids)
        stack.extend(reversed(kids))
    return out


def find_all(root, name=None, role=None, predicate=None, only_showing=True):
    out = []
    for a in descendants(root, only_showing):
        try:
            if name is not None and a.name != name:
                continue
            if role is not None and a.getRole() != role:
                continue
            if predicate is not None and not predicate(a):
                continue
        except Exception:
            continue
        out.append(a)
    return out


def find(root, name=None, role=None, predicate=None, timeout=10):
    """The one showing control below root with that name and/or role; waits for it to appear."""
    def one():
        found = find_all(root, name, role, predicate)
        if len(found) > 1:
            raise AssertionError("%d controls named %r with role %r" % (len(found), name, role))
        return found[0] if found else None
    return wait_until(one, timeout, 0.05, "control %r (%s)" % (name, role))


def actions(acc):
    try:
        a = acc.queryAction()
    except NotImplementedError:
        return []
    return [a.getName(i) for i in range(a.nActions)]


def do_action(acc, action=None):
    """Runs the named action (the first one when None) and returns how long the call took, in s."""
    a = acc.queryAction()
    names = [a.getName(i) for i in range(a.nActions)]
    if not names:
        raise AssertionError("%r has no action" % acc.name)
    index = 0 if action is None else names.index(action)
    start = time.monotonic()
    a.doAction(index)
    return time.monotonic() - start


def extents(acc):
    e = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return e.x, e.y, e.width, e.height


def value(acc):
    v = acc.queryValue()
    return v.currentValue, v.minimumValue, v.maximumValue


def text(acc):
    t = acc.queryText()
    return t.getText(0, t.characterCount)


def focused(root):
    """The focused control below root, if any."""
    found = find_all(root, predicate=lambda a: state(a, pyatspi.STATE_FOCUSED))
    return found[-1] if found else None


# Controls a user reaches: what takes focus or offers an action.
_CONTAINER_ROLES = {pyatspi.ROLE_FRAME, pyatspi.ROLE_DIALOG, pyatspi.ROLE_WINDOW, pyatspi.ROLE_FILLER,
                    pyatspi.ROLE_PANEL, pyatspi.ROLE_SCROLL_PANE, pyatspi.ROLE_PAGE_TAB_LIST,
                    pyatspi.ROLE_APPLICATION}


def _inside_combo_box(a, window):
    p = a.parent
    while p is not None and p != window:
        if p.getRole() == pyatspi.ROLE_COMBO_BOX:
            return True
        p = p.parent
    return False


def reachable_controls(window):
    """The controls a user reaches; the entry and list of a combo box count as the box."""
    out = []
    for a in descendants(window):
        try:
            if a.getRole() in _CONTAINER_ROLES or _inside_combo_box(a, window):
                continue
            if state(a, pyatspi.STATE_FOCUSABLE) or actions(a):
                out.append(a)
        except Exception:
            continue
    return out


def walk(window, title=None):
    """Lists every focusable or actionable control of the window (name and role), prints the
    listing and returns the problems found: unnamed controls and names used twice."""
    controls = reachable_controls(window)
    print("-- %s (%s): %d controls" % (title or window.name, role_name(window), len(controls)))
    seen = {}
    problems = []
    for a in controls:
        name, role = a.name, role_name(a)
        extra = []
        if state(a, pyatspi.STATE_CHECKED):
            extra.append("checked")
        if not state(a, pyatspi.STATE_ENABLED):
            extra.append("disabled")
        print("   %-22s %r%s" % (role, name, " [%s]" % ", ".join(extra) if extra else ""))
        said = " ".join(name.split()).lower()  # what a listener tells apart
        if not said:
            problems.append("unnamed %s" % role)
        elif said in seen:
            problems.append("%r named twice (%s, %s)" % (name, seen[said], role))
        else:
            seen[said] = role
    return problems


class DesktopTest(unittest.TestCase):
    """Base of the desktop tests: one emulated mouse and one program start per test file
    (setUpClass); PROGRAM names the program, ARGS its arguments."""

    PROGRAM = "OrnCfg"
    ARGS = ()
    EMULATOR_ARGS = ()

    @classmethod
    def setUpClass(cls):
        cls.mouse = Emulator(*cls.EMULATOR_ARGS) if cls.EMULATOR_ARGS is not None else None
        cls.program = Program(cls.PROGRAM, *cls.ARGS)
        cls.app = cls.program.app

    @classmethod
    def tearDownClass(cls):
        if getattr(cls, "program", None):
            cls.program.stop()
        if getattr(cls, "mouse", None):
            cls.mouse.stop()

    def assertQuick(self, seconds, limit=0.2, what="action"):
        self.assertLess(seconds, limit, "%s took %.3f s" % (what, seconds))


def main():
    """Runs the test file's tests verbosely; the exit status tells ctest the outcome."""
    if not BIN:
        sys.exit("run through run-desktop-test (ORN_BIN is not set)")
    sys.warnoptions.append("ignore::DeprecationWarning")  # else the runner shows them again
    unittest.main(verbosity=2)
