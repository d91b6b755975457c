#!/usr/bin/python3
"""A stand-in for KWin's scripting interface on the session bus (org.kde.KWin, /Scripting), for
machines without KWin: it keeps the scripts loaded, runs nothing itself, and on the test's
request makes the call that a loaded script makes on window activation, with the service, path,
interface and method written in the script's callDBus. Its state goes to the file given, one
JSON object per line. Usage: kwin-scripting-standin.py STATE"""
import json
import re
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib


class Script(dbus.service.Object):
    def __init__(self, bus, path, owner, plugin):
        super().__init__(bus, path)
        self.owner, self.plugin = owner, plugin

    @dbus.service.method("org.kde.kwin.Script", in_signature="", out_signature="")
    def run(self):
        self.owner.running.add(self.plugin)
        self.owner.record("run", self.plugin)

    @dbus.service.method("org.kde.kwin.Script", in_signature="", out_signature="")
    def stop(self):
        self.owner.running.discard(self.plugin)


class Scripting(dbus.service.Object):
    def __init__(self, bus, state):
        super().__init__(bus, "/Scripting")
        self.bus, self.state = bus, state
        self.scripts, self.running, self.next_id = {}, set(), 0

    def record(self, event, plugin, **more):
        with open(self.state, "a") as f:
            f.write(json.dumps(dict(event=event, plugin=plugin, **more)) + "\n")

    @dbus.service.method("org.kde.kwin.Scripting", in_signature="ss", out_signature="i")
    def loadScript(self, path, plugin):
        if plugin in self.scripts:
            return -1
        with open(path) as f:
            text = f.read()
        self.next_id += 1
        self.scripts[str(plugin)] = (text, Script(self.bus, "/Scripting/Script%d" % self.next_id, self, str(plugin)))
        self.record("load", plugin, text=text)
        return self.next_id

    @dbus.service.method("org.kde.kwin.Scripting", in_signature="s", out_signature="b")
    def unloadScript(self, plugin):
        entry = self.scripts.pop(str(plugin), None)
        if entry:
            entry[1].remove_from_connection()
            self.running.discard(str(plugin))
            self.record("unload", plugin)
        return entry is not None

    @dbus.service.method("org.kde.kwin.Scripting", in_signature="s", out_signature="b")
    def isScriptLoaded(self, plugin):
        return str(plugin) in self.scripts

    # Test control: a window was activated.
    @dbus.service.method("org.orn.TestControl", in_signature="sssi", out_signature="")
    def Activate(self, resource_class, resource_name, desktop_file, pid):
        for plugin, (text, _) in self.scripts.items():
            if plugin not in self.running:
                continue
            m = re.search(r'callDBus\("([^"]+)", "([^"]+)", "([^"]+)", "([^"]+)"', text)
            if not m:
                continue
            service, path, iface, method = m.groups()
            target = self.bus.get_object(service, path)
            getattr(target, method)(resource_class, resource_name, desktop_file, str(pid) if pid else "",
                                    dbus_interface=iface)


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    scripting = Scripting(bus, sys.argv[1])
    name = dbus.service.BusName("org.kde.KWin", bus, do_not_queue=True)
    scripting.record("ready", "")
    GLib.MainLoop().run()
    del name


if __name__ == "__main__":
    main()
