"""The installed screen reader (Orca) on the private desktop, as a blind user hears it: its speech
goes to a PulseAudio null sink, and what it says is read from its debug log ("SPEECH OUTPUT"
lines), written line by line by screen-reader-launcher.py. Keys are held as a person holds them.
"""

import os
import re
import subprocess
import sys
import time

import orn_desktop as d

HERE = os.path.dirname(os.path.abspath(__file__))
# The utterance, then the voice the reader chose for it.
_SPEECH = re.compile(r"SPEECH OUTPUT: '(.*)'(?: voice=\S+)?\s*(?:\{[^\n]*)?$", re.M)


def hold(*combo, seconds=0.12):
    """Presses the keys of one combination in order (xdotool names: shift, Tab, F5, KP_Enter),
    holds them, and lets them go in reverse order."""
    subprocess.run(["xdotool", *[a for k in combo for a in ("keydown", k)]], check=True, timeout=10)
    time.sleep(seconds)
    subprocess.run(["xdotool", *[a for k in reversed(combo) for a in ("keyup", k)]], check=True, timeout=10)


class ScreenReader:
    """Starts PulseAudio with a null sink and the screen reader; stop() ends both."""

    def __init__(self):
        root = d.ROOT or "/tmp"
        self.log_path = os.path.join(root, "screen-reader-debug.log")
        socket = os.path.join(root, "pulse-native")
        env = dict(os.environ)
        env["PULSE_RUNTIME_PATH"] = os.path.join(root, "pulse")
        self.pulse = subprocess.Popen(
            ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
             "--system=false", "--log-target=stderr", "--log-level=error",
             "-Lmodule-null-sink sink_name=speech",
             "-Lmodule-native-protocol-unix auth-anonymous=1 socket=" + socket],
            env=env, stdout=subprocess.DEVNULL, stderr=open(os.path.join(root, "pulse.log"), "w"))
        d.wait_until(lambda: os.path.exists(socket), 15, what="PulseAudio's socket")
        os.environ["PULSE_SERVER"] = "unix:" + socket
        env["PULSE_SERVER"] = os.environ["PULSE_SERVER"]
        self.out = open(os.path.join(root, "screen-reader.log"), "w")
        self.proc = subprocess.Popen(
            [sys.executable, os.path.join(HERE, "screen-reader-launcher.py"), "--replace",
             "--debug-file=" + self.log_path],
            env=env, stdout=self.out, stderr=subprocess.STDOUT)
        d.wait_until(lambda: self.spoken(), 60, 0.2, "the screen reader's first words")
        self.mark()

    def stop(self):
        for p in (self.proc, self.pulse):
            if p.poll() is None:
                p.terminate()
                try:
                    p.wait(10)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait(5)
        self.out.close()

    def spoken(self, since=0):
        """Every utterance in the debug log after byte offset `since`."""
        if not os.path.exists(self.log_path):
            return []
        with open(self.log_path, "rb") as f:
            f.seek(since)
            text = f.read().decode("utf-8", "replace")
        return [m.group(1) for m in _SPEECH.finditer(text)]

    def mark(self):
        """From here on: what later calls of heard() look at."""
        self._mark = os.path.getsize(self.log_path) if os.path.exists(self.log_path) else 0

    def heard(self, *parts, timeout=15, settle=0.8):
        """Waits until the reader said, since the mark, utterances containing each of `parts` in
        order, then a moment more for what follows; returns everything said since the mark and
        moves the mark on."""
        def found():
            said = self.spoken(self._mark)
            i = 0
            for s in said:
                if i < len(parts) and parts[i].lower() in s.lower():
                    i += 1
            return said if i == len(parts) else None
        try:
            d.wait_until(found, timeout, 0.1, "the screen reader to say %r" % (parts,))
        except AssertionError:
            raise AssertionError("the screen reader did not say %r; it said %r" % (parts, self.spoken(self._mark)))
        time.sleep(settle)
        said = self.spoken(self._mark)
        self.mark()
        return said

    def press(self, *combo, hear=(), timeout=15):
        """Holds a key combination as a person does and returns what the reader said then,
        after waiting for the utterances `hear`."""
        self.mark()
        hold(*combo)
        if not hear:
            time.sleep(1.0)
            said = self.spoken(self._mark)
            self.mark()
            return said
        return self.heard(*hear, timeout=timeout)
