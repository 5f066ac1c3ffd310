#!/usr/bin/python3
"""KDE Connect's daemon as the tests stand it in (a phone cannot be paired here): the D-Bus
interface of kdeconnectd on the session bus (org.kde.kdeconnect), with the devices given as
JSON on the command line, each {"id", "reachable", "paired", "plugins", "form", "refuse"}.
"form" is the SMS object's form of sendSms: "avsav" (current), "vs" or "ss" (older daemons);
"refuse" makes sendSms answer with an error. Prints {"ready": true} once it owns the name,
then one JSON line for each message handed to it."""
import json
import sys

from gi.repository import Gio, GLib

devices = json.loads(sys.argv[1])

DAEMON = """
<node><interface name="org.kde.kdeconnect.daemon">
  <method name="devices">
    <arg type="b" direction="in"/><arg type="b" direction="in"/>
    <arg type="as" direction="out"/>
  </method>
</interface></node>"""
DEVICE = """
<node><interface name="org.kde.kdeconnect.device">
  <method name="hasPlugin"><arg type="s" direction="in"/><arg type="b" direction="out"/></method>
</interface></node>"""
SMS = {
    "avsav": '<arg type="av" direction="in"/><arg type="s" direction="in"/>'
             '<arg type="av" direction="in"/>',
    "vs": '<arg type="v" direction="in"/><arg type="s" direction="in"/>',
    "ss": '<arg type="s" direction="in"/><arg type="s" direction="in"/>',
}


def sms_node(form):
    return ('<node><interface name="org.kde.kdeconnect.device.sms"><method name="sendSms">'
            + SMS[form] + "</method></interface></node>")


def addresses(value):
    """The phone numbers in what the client sent, whatever the form."""
    if isinstance(value, str):
        return [value]
    if isinstance(value, tuple):
        return [str(value[0])]
    out = []
    for v in value:
        out += addresses(v)
    return out


def on_daemon(connection, sender, path, interface, method, parameters, invocation):
    reachable, paired = parameters.unpack()
    ids = [d["id"] for d in devices
           if (d.get("reachable", True) or not reachable) and (d.get("paired", True) or not paired)]
    invocation.return_value(GLib.Variant("(as)", (ids,)))


def on_device(device):
    def call(connection, sender, path, interface, method, parameters, invocation):
        (plugin,) = parameters.unpack()
        invocation.return_value(GLib.Variant("(b)", (plugin in device.get("plugins", []),)))
    return call


def on_sms(device):
    def call(connection, sender, path, interface, method, parameters, invocation):
        values = parameters.unpack()
        if device.get("refuse"):
            invocation.return_dbus_error("org.kde.kdeconnect.Error", "o celular recusou")
            return
        print(json.dumps({"device": device["id"], "signature": parameters.get_type_string(),
                          "to": addresses(values[0]), "text": values[1]}), flush=True)
        invocation.return_value(None)
    return call


def acquired(connection, name):
    print(json.dumps({"ready": True}), flush=True)


bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
bus.register_object("/modules/kdeconnect", Gio.DBusNodeInfo.new_for_xml(DAEMON).interfaces[0],
                    on_daemon, None, None)
for d in devices:
    base = "/modules/kdeconnect/devices/" + d["id"]
    bus.register_object(base, Gio.DBusNodeInfo.new_for_xml(DEVICE).interfaces[0], on_device(d),
                        None, None)
    bus.register_object(base + "/sms",
                        Gio.DBusNodeInfo.new_for_xml(sms_node(d.get("form", "avsav"))).interfaces[0],
                        on_sms(d), None, None)
Gio.bus_own_name_on_connection(bus, "org.kde.kdeconnect", Gio.BusNameOwnerFlags.NONE, acquired,
                               None)
GLib.MainLoop().run()
