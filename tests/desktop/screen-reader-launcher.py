#!/usr/bin/python3
"""Runs the installed screen reader (/usr/bin/orca) with its debug file written line by line, so
that what it says can be read while it says it. Named apart from the reader on purpose: the reader
refuses to start while another process of its own name runs for the user."""
import builtins
import runpy
import sys

_open = builtins.open
_target = next((a.split("=", 1)[1] for a in sys.argv if a.startswith("--debug-file=")), None)


def _line_buffered_open(file, mode="r", buffering=-1, *args, **kwargs):
    if _target is not None and file == _target and ("w" in mode or "a" in mode):
        buffering = 1
    return _open(file, mode, buffering, *args, **kwargs)


builtins.open = _line_buffered_open
sys.argv[0] = "/usr/bin/orca"
runpy.run_path("/usr/bin/orca", run_name="__main__")
