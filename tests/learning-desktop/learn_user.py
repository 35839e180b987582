#!/usr/bin/env python3
"""learn_user.py TABLES TEXT: types TEXT with the keyboard into the application in front, as a
pointer user who reads the grid the way a screen reader reads it (AT-SPI): the longest cell
that the text goes on with is clicked; else the key that holds the next character (on pinyin I
or II) is pointed at and pressed, and its cell clicked. After each click it waits until the
application's field (read through AT-SPI too) holds the text typed so far.

Prints "visits N clicks M". Exits non-zero with a message when something does not come."""
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

WAIT = 20  # seconds for what a click should bring, on a busy machine


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def board_groups(tables, name):
    """Key number (1-121) of each character of a board's cell file, first key first."""
    raw = open(tables + "/" + name, "rb").read()
    text = raw[3:].decode("utf-8") if raw.startswith(b"\xef\xbb\xbf") else raw.decode("cp950")
    keys = {}
    for n, line in enumerate(text.splitlines()[:121]):
        for c in line[4:]:
            keys.setdefault(c, n + 1)
    return keys


def apps(name):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_name() == name:
            yield app


def walk(node, depth=0):
    if node is None or depth > 12:
        return
    yield node
    for i in range(node.get_child_count()):
        yield from walk(node.get_child_at_index(i), depth + 1)


def keyboard_window():
    for app in apps("qelvan"):
        for j in range(app.get_child_count()):
            w = app.get_child_at_index(j)
            if w is not None and w.get_state_set().contains(Atspi.StateType.SHOWING):
                return w
    fail("no keyboard window on the accessibility bus")


def middle(node):
    e = node.get_extents(Atspi.CoordType.SCREEN)
    return e.x + e.width // 2, e.y + e.height // 2


def cells(window):
    window.clear_cache()
    out = []
    for node in walk(window):
        if node.get_role() == Atspi.Role.TABLE:
            for i in range(node.get_child_count()):
                c = node.get_child_at_index(i)
                if c is not None and c.get_name() and c.get_name() != "返回":
                    out.append((c.get_name(), middle(c)))
    return out


def buttons(window):
    window.clear_cache()
    return [n for n in walk(window) if n.get_role() == Atspi.Role.PUSH_BUTTON]


def field_text():
    for app in apps("yad"):
        app.clear_cache()
        for node in walk(app):
            text = node.get_text_iface() if hasattr(node, "get_text_iface") else None
            if text is not None and node.get_state_set().contains(Atspi.StateType.EDITABLE):
                return Atspi.Text.get_text(node, 0, -1)
    return None


def click(point):
    subprocess.run(["xdotool", "mousemove", str(point[0]), str(point[1])], check=True)
    time.sleep(0.15)  # a short look at the control, as a hand rests before it clicks
    subprocess.run(["xdotool", "click", "1"], check=True)


def wait_for(what, test):
    deadline = time.time() + WAIT
    while time.time() < deadline:
        if test():
            return
        time.sleep(0.05)
    fail(what)


def main():
    tables, text = sys.argv[1], sys.argv[2]
    levels = [board_groups(tables, "a2.txt"), board_groups(tables, "b2.txt")]
    window = keyboard_window()
    level = 0
    typed = field_text() or ""
    visits = clicks = 0
    at = 0
    while at < len(text):
        offered = [(n, p) for n, p in cells(window) if text.startswith(n, at)]
        if not offered:
            c = text[at]
            want = 0 if c in levels[0] else 1 if c in levels[1] else None
            if want is None:
                fail("%s is on neither pinyin board" % c)
            if want != level:
                toggle = [b for b in buttons(window) if b.get_name() in ("一級", "二級")]
                click(middle(toggle[0]))
                clicks += 1
                level = want
                time.sleep(0.3)
            key = levels[level][c]
            place = "(鍵%d)" % key
            found = [b for b in buttons(window) if (b.get_description() or "").endswith(place)]
            if not found:
                fail("no key %d" % key)
            click(middle(found[0]))
            visits += 1
            wait_for("%s never showed on the grid after key %d" % (c, key),
                     lambda: any(n == c for n, _ in cells(window)))
            offered = [(n, p) for n, p in cells(window) if n == c]
        name, point = max(offered, key=lambda o: len(o[0]))
        click(point)
        clicks += 1
        typed += name
        at += len(name)
        wait_for("the field never held '%s' (it has '%s')" % (typed, field_text()),
                 lambda: field_text() == typed)
    print("visits %d clicks %d" % (visits, clicks))


main()
