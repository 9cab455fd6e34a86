"""A desktop notification service for the real-window tests, on the session bus it is started in.

Usage: fake_notification_server.py RECORD

Owns org.freedesktop.Notifications and writes every call it gets to RECORD, one JSON object a
line. Its own method app.kesto.test.Notifications.Invoke(id, key_or_label) plays a user's press:
it sends ActionInvoked for the notification's action with that key or label, as a desktop does.
Prints "ready" once the name is owned.
"""

import json
import sys

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

INTERFACE = """
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
    </method>
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
    <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
    <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
  </interface>
  <interface name="app.kesto.test.Notifications">
    <method name="Invoke"><arg type="u" direction="in"/><arg type="s" direction="in"/></method>
  </interface>
</node>
"""
PATH = "/org/freedesktop/Notifications"
CLOSED_BY_CALL = 3

record = open(sys.argv[1], "a", buffering=1)
shown = {}  # id -> [(key, label)]
last_id = 0


def write(entry):
    record.write(json.dumps(entry) + "\n")


def on_call(connection, sender, path, interface, method, args, invocation):
    global last_id
    if method == "GetCapabilities":
        invocation.return_value(GLib.Variant("(as)", (["actions", "body"],)))
    elif method == "GetServerInformation":
        invocation.return_value(GLib.Variant("(ssss)", ("fake", "kesto tests", "1", "1.2")))
    elif method == "Notify":
        app_name, replaces, icon, summary, body, actions, hints, timeout = args.unpack()
        notification_id = replaces or last_id + 1
        last_id = max(last_id, notification_id)
        pairs = list(zip(actions[0::2], actions[1::2]))
        shown[notification_id] = pairs
        write({"call": "Notify", "id": notification_id, "app_name": app_name, "replaces": replaces,
               "summary": summary, "body": body, "actions": [{"key": k, "label": label} for k, label in pairs],
               "hints": sorted(hints.keys()), "desktop_entry": hints.get("desktop-entry"), "timeout": timeout})
        invocation.return_value(GLib.Variant("(u)", (notification_id,)))
    elif method == "CloseNotification":
        (notification_id,) = args.unpack()
        write({"call": "CloseNotification", "id": notification_id})
        shown.pop(notification_id, None)
        connection.emit_signal(None, PATH, "org.freedesktop.Notifications", "NotificationClosed",
                               GLib.Variant("(uu)", (notification_id, CLOSED_BY_CALL)))
        invocation.return_value(None)
    elif method == "Invoke":
        notification_id, wanted = args.unpack()
        key = next((k for k, label in shown.get(notification_id, []) if wanted in (k, label)), None)
        write({"call": "Invoke", "id": notification_id, "wanted": wanted, "key": key})
        if key is None:
            invocation.return_dbus_error("app.kesto.test.NoSuchAction", f"no action {wanted} on {notification_id}")
            return
        connection.emit_signal(None, PATH, "org.freedesktop.Notifications", "ActionInvoked",
                               GLib.Variant("(us)", (notification_id, key)))
        invocation.return_value(None)


def on_bus(connection, name):
    node = Gio.DBusNodeInfo.new_for_xml(INTERFACE)
    for interface in node.interfaces:
        connection.register_object(PATH, interface, on_call, None, None)


def on_name(connection, name):
    print("ready", flush=True)


def on_lost(connection, name):
    print("the name is taken", flush=True)
    loop.quit()


loop = GLib.MainLoop()
Gio.bus_own_name(Gio.BusType.SESSION, "org.freedesktop.Notifications", Gio.BusNameOwnerFlags.NONE,
                 on_bus, on_name, on_lost)
loop.run()
