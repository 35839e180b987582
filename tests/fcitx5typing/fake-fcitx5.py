#!/usr/bin/python3
# fake-fcitx5.py MODE LOG: stands in for the user's fcitx5 on a private session bus: owns
# org.fcitx.Fcitx5 and, with MODE "addon", serves the keyboard's addon interface
# (io.github.qelvan.Fcitx5Send1 on /io/github/qelvan/Send) as a focused input context would,
# writing each call to LOG as "Method args"; with MODE "plain" it serves nothing, as fcitx5
# without the addon. Prints "ready" once it owns the name.
import sys

from gi.repository import Gio, GLib

mode, log_path = sys.argv[1], sys.argv[2]
XML = """<node><interface name="io.github.qelvan.Fcitx5Send1">
<method name="CommitString"><arg type="s" direction="in"/><arg type="b" direction="out"/></method>
<method name="ForwardKey"><arg type="u" direction="in"/><arg type="u" direction="in"/>
<arg type="u" direction="in"/><arg type="b" direction="out"/></method>
<method name="DeleteBefore"><arg type="u" direction="in"/><arg type="b" direction="out"/></method>
<method name="FocusedFrontend"><arg type="s" direction="out"/></method>
</interface></node>"""
log = open(log_path, "a", buffering=1)


def on_call(conn, sender, path, interface, method, params, invocation):
    args = params.unpack()
    log.write("%s %s\n" % (method, " ".join(str(a) for a in args)))
    if method == "FocusedFrontend":
        invocation.return_value(GLib.Variant("(s)", ("wayland",)))
    else:
        invocation.return_value(GLib.Variant("(b)", (True,)))


bus = Gio.bus_get_sync(Gio.BusType.SESSION)
if mode == "addon":
    node = Gio.DBusNodeInfo.new_for_xml(XML)
    bus.register_object("/io/github/qelvan/Send", node.interfaces[0], on_call)
loop = GLib.MainLoop()
Gio.bus_own_name_on_connection(bus, "org.fcitx.Fcitx5", Gio.BusNameOwnerFlags.NONE,
                               lambda *a: print("ready", flush=True), lambda *a: loop.quit())
loop.run()
