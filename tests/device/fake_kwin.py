"""A stand-in for KWin's input devices on a private session bus, written from their published
D-Bus interface (org.kde.KWin.InputDeviceManager, org.kde.KWin.InputDevice): a mouse (event3), a
touchpad (event4) and a keyboard (event5). Every property written is appended to LOG as
"event3 pointerAcceleration 0.7"; "ready" once the name is owned.
Usage: fake_kwin.py LOG"""

import sys

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

MANAGER = """<node><interface name="org.kde.KWin.InputDeviceManager">
 <property name="devicesSysNames" type="as" access="read"/>
</interface></node>"""
DEVICE = """<node><interface name="org.kde.KWin.InputDevice">
 <property name="name" type="s" access="read"/>
 <property name="sysName" type="s" access="read"/>
 <property name="vendor" type="u" access="read"/>
 <property name="product" type="u" access="read"/>
 <property name="keyboard" type="b" access="read"/>
 <property name="pointer" type="b" access="read"/>
 <property name="touchpad" type="b" access="read"/>
 <property name="pointerAcceleration" type="d" access="readwrite"/>
 <property name="pointerAccelerationProfileFlat" type="b" access="readwrite"/>
 <property name="pointerAccelerationProfileAdaptive" type="b" access="readwrite"/>
 <property name="scrollFactor" type="d" access="readwrite"/>
</interface></node>"""

devices = {
    "event3": {"name": "Orn Quellrider Mouse", "vendor": 0x1209, "product": 1, "pointer": True, "touchpad": False},
    "event4": {"name": "Touchpad [SYN]", "vendor": 2, "product": 7, "pointer": True, "touchpad": True},
    "event5": {"name": "Keyboard", "vendor": 1, "product": 1, "pointer": False, "touchpad": False},
}
types = {"name": "s", "sysName": "s", "vendor": "u", "product": "u", "keyboard": "b", "pointer": "b",
         "touchpad": "b", "pointerAcceleration": "d", "pointerAccelerationProfileFlat": "b",
         "pointerAccelerationProfileAdaptive": "b", "scrollFactor": "d"}
log_path = sys.argv[1]


def log(line):
    with open(log_path, "a") as f:
        f.write(line + "\n")


def get_device(sys_name):
    def getter(conn, sender, path, iface, name):
        d = devices[sys_name]
        value = {"sysName": sys_name, "keyboard": sys_name == "event5"}.get(name, d.get(name, 0.0 if types[name] == "d" else False))
        return GLib.Variant(types[name], value)
    return getter


def set_device(sys_name):
    def setter(conn, sender, path, iface, name, value):
        devices[sys_name][name] = value.unpack()
        log("%s %s %s" % (sys_name, name, value.unpack()))
        return True
    return setter


bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
bus.register_object("/org/kde/KWin/InputDevice", Gio.DBusNodeInfo.new_for_xml(MANAGER).interfaces[0], None,
                    lambda *a: GLib.Variant("as", sorted(devices)), None)
for name in devices:
    bus.register_object("/org/kde/KWin/InputDevice/" + name, Gio.DBusNodeInfo.new_for_xml(DEVICE).interfaces[0], None,
                        get_device(name), set_device(name))
Gio.bus_own_name_on_connection(bus, "org.kde.KWin", Gio.BusNameOwnerFlags.NONE, lambda *a: log("ready"), None)
GLib.MainLoop().run()
