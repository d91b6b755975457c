"""Benchmark, run by hand on a private desktop (not a test):

    tests/desktop/run-desktop-test build/release/bin tests/monitor/bench_auto_profiles.py [SECONDS]

Prints OrnMon's CPU share and wakeups (context switches of all its threads) over SECONDS (default
60) in three phases: idle without rules (no focus source runs), idle with rules set (the X11
source listens), and with the focus changing once a second between a window with a rule and one
without (every change switches the emulated mouse's profile after the dwell)."""

import os
import subprocess
import sys
import time

import orn_desktop as d

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from auto_profile_test import Window, sets  # noqa: E402

HZ = os.sysconf("SC_CLK_TCK")


def cpu_ticks(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def wakeups(pid):
    total = 0
    for tid in os.listdir("/proc/%d/task" % pid):
        with open("/proc/%d/task/%s/status" % (pid, tid)) as f:
            for line in f:
                if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                    total += int(line.split()[1])
    return total


def measure(pid, seconds, during=None):
    c0, w0, t0 = cpu_ticks(pid), wakeups(pid), time.monotonic()
    if during:
        during(seconds)
    else:
        time.sleep(seconds)
    span = time.monotonic() - t0
    cpu = (cpu_ticks(pid) - c0) / HZ / span * 100
    return cpu, (wakeups(pid) - w0) / span


def main():
    seconds = float(sys.argv[1]) if len(sys.argv) > 1 else 60.0
    mouse = d.Emulator()
    desk, game = Window("orn-desk", "OrnDesk"), Window("orn-game", "OrnGame")
    desk.activate()
    monitor = d.Process([os.path.join(d.BIN, "OrnMon")], "OrnMon.log")
    pid = monitor.proc.pid
    try:
        time.sleep(5)  # start-up and the first device scan are over
        print("OrnMon idle, no rules:           %.3f %% CPU, %.2f wakeups/s" % measure(pid, seconds))
        d.ornctl("auto", "add", "OrnGame", "3")  # tells the running monitor, which starts the source
        time.sleep(2)
        print("OrnMon idle, rules set:          %.3f %% CPU, %.2f wakeups/s" % measure(pid, seconds))
        before = sets(mouse)

        def alternate(span):
            start = time.monotonic()
            for n in range(int(span)):
                time.sleep(max(0.0, start + n - time.monotonic()))
                (game if n % 2 == 0 else desk).activate()
            time.sleep(max(0.0, start + span - time.monotonic()))
        cpu, wake = measure(pid, seconds, alternate)
        print("OrnMon, focus changing every 1 s: %.3f %% CPU, %.2f wakeups/s (%d reports written to the mouse)"
              % (cpu, wake, sets(mouse) - before))
    finally:
        monitor.stop()
        game.stop()
        desk.stop()
        mouse.stop()


if __name__ == "__main__":
    main()
