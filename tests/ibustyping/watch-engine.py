#!/usr/bin/python3
# watch-engine.py: prints IBus's global engine when it starts and at every change, one line
# "<milliseconds since the epoch> NAME" ("none" for no engine), until killed. The desktop tests
# run it the whole time to see that the user's engine is never anything else.
import sys
import time

import gi

gi.require_version("IBus", "1.0")
from gi.repository import GLib, IBus  # noqa: E402


def say(name):
    print(int(time.time() * 1000), name or "none", flush=True)


def current(bus):
    desc = bus.get_global_engine()
    return desc.get_name() if desc else ""


bus = IBus.Bus()
if not bus.is_connected():
    sys.exit("watch-engine: no IBus daemon answers")
bus.set_watch_ibus_signal(True)
bus.connect("global-engine-changed", lambda b, name: say(name))
say(current(bus))
GLib.MainLoop().run()
