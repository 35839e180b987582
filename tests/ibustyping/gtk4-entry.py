#!/usr/bin/python3
# gtk4-entry.py TITLE: a GTK 4 window with one text field, the target of the IBus desktop
# tests. Prints the field's text when Enter is pressed in it, and on standard error after
# every change as "<milliseconds since the epoch> <text>", and "key NAME" for every key
# pressed in the window.
import sys
import time

import gi

gi.require_version("Gdk", "4.0")
gi.require_version("Gtk", "4.0")
from gi.repository import Gdk, Gtk  # noqa: E402

title = sys.argv[1]


def on_activate(app):
    window = Gtk.ApplicationWindow(application=app, title=title)
    window.set_default_size(400, 80)
    entry = Gtk.Entry()
    entry.connect("activate", lambda e: print(e.get_text(), flush=True))
    entry.connect("changed",
                  lambda e: print(int(time.time() * 1000), e.get_text(), file=sys.stderr, flush=True))
    keys = Gtk.EventControllerKey()
    keys.set_propagation_phase(Gtk.PropagationPhase.CAPTURE)
    keys.connect("key-pressed", lambda c, keyval, code, state: print(
        "key", Gdk.keyval_name(keyval), file=sys.stderr, flush=True) and False)
    window.add_controller(keys)
    window.set_child(entry)
    window.present()
    entry.grab_focus()


app = Gtk.Application(application_id=None)
app.connect("activate", on_activate)
app.run([])
