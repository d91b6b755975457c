#!/usr/bin/python3
"""A small desktop notification server for the tests: owns org.freedesktop.Notifications on the
session bus, writes every Notify call as one JSON line to the file given, and can invoke an
action on request. Usage: notification-server.py LOG [--no-actions]"""
import json
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

IFACE = "org.freedesktop.Notifications"


class Server(dbus.service.Object):
    def __init__(self, bus, log, actions):
        super().__init__(bus, "/org/freedesktop/Notifications")
        self.log = log
        self.actions = actions
        self.last_id = 0

    @dbus.service.method(IFACE, in_signature="", out_signature="as")
    def GetCapabilities(self):
        return ["body", "body-markup"] + (["actions"] if self.actions else [])

    @dbus.service.method(IFACE, in_signature="susssasa{sv}i", out_signature="u")
    def Notify(self, app, replaces, icon, summary, body, actions, hints, timeout):
        if replaces == 0:
            self.last_id += 1
            nid = self.last_id
        else:
            nid = int(replaces)
        with open(self.log, "a") as f:
            f.write(json.dumps({"id": nid, "replaces": int(replaces), "app": str(app), "icon": str(icon),
                                "summary": str(summary), "body": str(body), "actions": [str(a) for a in actions],
                                "transient": bool(hints.get("transient", False))}) + "\n")
        return dbus.UInt32(nid)

    @dbus.service.method(IFACE, in_signature="u", out_signature="")
    def CloseNotification(self, nid):
        pass

    @dbus.service.method(IFACE, in_signature="", out_signature="ssss")
    def GetServerInformation(self):
        return ("orn-test", "orn", "1", "1.2")

    # Test control: the user picks action KEY on notice ID.
    @dbus.service.method("org.orn.TestControl", in_signature="us", out_signature="")
    def Invoke(self, nid, key):
        self.ActionInvoked(nid, key)

    @dbus.service.signal(IFACE, signature="us")
    def ActionInvoked(self, nid, key):
        pass


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    server = Server(bus, sys.argv[1], "--no-actions" not in sys.argv)
    name = dbus.service.BusName(IFACE, bus, do_not_queue=True)
    with open(sys.argv[1] + ".ready", "w") as f:
        f.write("ready\n")
    GLib.MainLoop().run()
    del server, name


if __name__ == "__main__":
    main()
