"""Stand-ins for two desktop services on the test's private session bus, each written from its
published interface: the notification server (org.freedesktop.Notifications) and the
StatusNotifier watcher of a tray (org.kde.StatusNotifierWatcher, with a host registered).
Every call is appended to LOG as one line: "Notify <summary>|<body>" (then "NotifyFrom <app name>"),
"CloseNotification <id>", "RegisterStatusNotifierItem <service>".
Usage: fake_session_services.py notifications|watcher LOG"""

import sys

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

NOTIFICATIONS = """<node><interface name="org.freedesktop.Notifications">
 <method name="Notify"><arg type="s" direction="in"/><arg type="u" direction="in"/>
  <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="s" direction="in"/>
  <arg type="as" direction="in"/><arg type="a{sv}" direction="in"/><arg type="i" direction="in"/>
  <arg type="u" direction="out"/></method>
 <method name="CloseNotification"><arg type="u" direction="in"/></method>
 <method name="GetCapabilities"><arg type="as" direction="out"/></method>
 <method name="GetServerInformation"><arg type="s" direction="out"/><arg type="s" direction="out"/>
  <arg type="s" direction="out"/><arg type="s" direction="out"/></method>
</interface></node>"""

WATCHER = """<node><interface name="org.kde.StatusNotifierWatcher">
 <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
 <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
 <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
 <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
 <property name="ProtocolVersion" type="i" access="read"/>
 <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
 <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
 <signal name="StatusNotifierHostRegistered"/>
</interface></node>"""

kind, log_path = sys.argv[1], sys.argv[2]
items = []


def log(line):
    with open(log_path, "a") as f:
        f.write(line + "\n")


def on_call(conn, sender, path, iface, method, params, invocation):
    args = params.unpack()
    if method == "Notify":
        log("Notify %s|%s" % (args[3], args[4]))
        log("NotifyFrom %s" % args[0])
        invocation.return_value(GLib.Variant("(u)", (1,)))
    elif method == "CloseNotification":
        log("CloseNotification %d" % args[0])
        invocation.return_value(None)
    elif method == "GetCapabilities":
        invocation.return_value(GLib.Variant("(as)", (["body"],)))
    elif method == "GetServerInformation":
        invocation.return_value(GLib.Variant("(ssss)", ("fake", "test", "1", "1.2")))
    elif method == "RegisterStatusNotifierItem":
        items.append(args[0] if args[0].startswith(":") or "." in args[0] else sender)
        log("RegisterStatusNotifierItem %s" % args[0])
        conn.emit_signal(None, path, iface, "StatusNotifierItemRegistered", GLib.Variant("(s)", (args[0],)))
        invocation.return_value(None)
    else:
        invocation.return_value(None)


def on_property(conn, sender, path, iface, name):
    return {"RegisteredStatusNotifierItems": GLib.Variant("as", items),
            "IsStatusNotifierHostRegistered": GLib.Variant("b", True),
            "ProtocolVersion": GLib.Variant("i", 0)}[name]


bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
if kind == "notifications":
    node, name, path = NOTIFICATIONS, "org.freedesktop.Notifications", "/org/freedesktop/Notifications"
else:
    node, name, path = WATCHER, "org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher"
info = Gio.DBusNodeInfo.new_for_xml(node).interfaces[0]
bus.register_object(path, info, on_call, on_property, None)


def acquired(conn, _name):
    if kind == "watcher":
        conn.emit_signal(None, path, name, "StatusNotifierHostRegistered", None)
    log("ready")


Gio.bus_own_name_on_connection(bus, name, Gio.BusNameOwnerFlags.NONE, acquired, None)
GLib.MainLoop().run()
