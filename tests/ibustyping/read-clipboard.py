#!/usr/bin/python3
# read-clipboard.py: prints the X11 clipboard's text (empty when it holds none), as another
# application pasting it would get it.
import gi

gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, Gtk  # noqa: E402

Gdk.set_allowed_backends("x11")
Gtk.init([])
print(Gtk.Clipboard.get(Gdk.SELECTION_CLIPBOARD).wait_for_text() or "")
