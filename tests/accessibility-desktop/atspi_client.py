#!/usr/bin/env python3
"""What a screen reader or a pointer-driven scanner sees of the keyboard through AT-SPI.

  atspi_client.py check [board]         every control of the window showing by name and role,
                                        where it stands (board: the composition board's)
  atspi_client.py press NAME            the press action of the control called NAME
  atspi_client.py key N                 the name of key N (1-121), whose description ends
                                        with its place, "(鍵N)"
  atspi_client.py cell I                the name of cell I (0-41), the text it types
  atspi_client.py selected FIFO         sends "highlight" to the keyboard through FIFO and
                                        prints the controls that report "selected", and how
                                        many selected-state events came
  atspi_client.py heard NAME            presses the control called NAME and prints what was
                                        told about it in the next second ("name changed",
                                        "checked: 0/1"), and its name then ("name: ...")
  atspi_client.py hover X Y             moves the pointer to X,Y and prints how many name and
                                        description changes were told in the next second
                                        ("changes: N"), and the cells' names then
  atspi_client.py where NAME            the middle of the control called NAME on the screen
  atspi_client.py place I               the middle of cell I (0-41) on the screen, empty or not
  atspi_client.py at X Y                the name of what stands at X,Y on the screen, found
                                        as mouse review finds it: the window, then the
                                        innermost child at that point
  atspi_client.py now                   the names of the controls that report "selected" now,
                                        in the window's order, joined by "|"
Exits non-zero with a message when something is missing.
"""
import re
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def keyboard_windows():
    """The keyboard's windows (frames) that are showing, waiting up to 10 s for them."""
    deadline = time.time() + 10
    while time.time() < deadline:
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            if app is None or app.get_name() != "qelvan":
                continue
            windows = []
            for j in range(app.get_child_count()):
                w = app.get_child_at_index(j)
                if w is not None and w.get_state_set().contains(Atspi.StateType.SHOWING):
                    windows.append(w)
            if windows:
                return windows
        time.sleep(0.2)
    fail("no showing window of an application called qelvan on the accessibility bus")


def controls(window):
    """The window's controls, the cells of the grid's table among them."""
    out = []
    for i in range(window.get_child_count()):
        c = window.get_child_at_index(i)
        if c is None:
            continue
        if c.get_role() == Atspi.Role.TABLE:
            out.extend(controls(c))
        else:
            out.append(c)
    return out


def grid(window):
    tables = [window.get_child_at_index(i) for i in range(window.get_child_count())]
    tables = [t for t in tables if t is not None and t.get_role() == Atspi.Role.TABLE]
    if len(tables) != 1:
        fail("%d tables in the window, not the grid alone" % len(tables))
    return tables[0]


def extents(node):
    e = node.get_extents(Atspi.CoordType.SCREEN)
    return e.x, e.y, e.width, e.height


def check(board):
    windows = keyboard_windows()
    if len(windows) != 1:
        fail("%d keyboard windows showing" % len(windows))
    window = windows[0]
    wx, wy, ww, wh = extents(window)
    if wx == 0 and wy == 0:
        fail("the window says it stands at 0,0")
    buttons = [c for c in controls(window) if c.get_role() == Atspi.Role.PUSH_BUTTON]
    labels = [c for c in controls(window) if c.get_role() == Atspi.Role.LABEL]
    names = [c.get_name() for c in buttons]
    keys = [c for c in buttons if is_key(c)]
    if len(keys) != 121:
        fail("%d keys, not 121" % len(keys))
    for k in range(1, 122):
        if not any(c.get_description().endswith("(鍵%d)" % k) for c in keys):
            fail("no key %d" % k)
    for c in keys:
        if not c.get_name() or "鍵" in c.get_name():
            fail("key %r (%s) is not called by what it holds"
                 % (c.get_name(), c.get_description()))
    for name in ["一級", "部首"] + [n for n in SINGLE if n != ("Tab" if board else "發送")]:
        if name not in names:
            fail("no control called %s among %s" % (name, names[:20]))
    # 42 cells: the buttons that are neither keys nor the single controls.
    cells = [c for c in buttons if not is_key(c) and not is_single(c.get_name())]
    if len(cells) != 42:
        fail("%d cells" % len(cells))
    if len(labels) != 1:
        fail("%d labels for the title" % len(labels))
    table = grid(window)
    rows, columns = table.get_n_rows(), table.get_n_columns()
    if (rows, columns) != (7, 6):
        fail("the grid is a table of %d rows and %d columns" % (rows, columns))
    for r in range(rows):
        for c in range(columns):
            at = table.get_accessible_at(r, c)
            if at is None or extents(at) != extents(cells[r * 6 + c]):
                fail("the table's cell at row %d, column %d is not cell %d" % (r, c, r * 6 + c))
    for c in buttons + labels:
        x, y, w, h = extents(c)
        if not (wx <= x and x + w <= wx + ww and wy <= y and y + h <= wy + wh and w > 0):
            fail("%s at %d,%d %dx%d, outside its window at %d,%d %dx%d"
                 % (c.get_name(), x, y, w, h, wx, wy, ww, wh))
    hinted = [c for c in buttons if c.get_description()]
    if not hinted:
        fail("no control has a hover hint in its description")
    print("at %d,%d: found %d keys, %d cells, %d controls in all; title %r"
          % (wx, wy, len(keys), len(cells), len(buttons) + len(labels), labels[0].get_name()))


def find(name):
    for window in keyboard_windows():
        for c in controls(window):
            if c.get_name() == name:
                return c
    fail("no control called %r" % name)


def press(name):
    c = find(name)
    if c.get_n_actions() < 1:
        fail("%s has no action" % name)
    print("%s: %s" % (name, c.get_action_name(0)))
    c.do_action(0)


SINGLE = ["Esc", "退格", "刪除", "Tab", "發送", "空格", "Enter", "←", "→", "↑", "↓", "最小化", "關閉"]


TOGGLES = ["一級", "二級", "部首", "拼音", "注音", "粵拼"]


def is_single(name):
    return name in SINGLE or name in TOGGLES


def is_key(control):
    return re.search(r"\(鍵\d+\)$", control.get_description() or "") is not None


def key_name(n):
    for c in controls(keyboard_windows()[0]):
        if (c.get_description() or "").endswith("(鍵%d)" % n):
            return c.get_name()
    fail("no key %d" % n)


def cell(index):
    buttons = [c for c in controls(keyboard_windows()[0])
               if c.get_role() == Atspi.Role.PUSH_BUTTON]
    cells = [c for c in buttons if not is_key(c) and not is_single(c.get_name())]
    return cells[index]


def cell_name(index):
    return cell(index).get_name()


def selected(fifo):
    events = []

    def on_event(event):
        if event.detail1 == 1:
            events.append(event.source.get_name() if event.source else "?")

    listener = Atspi.EventListener.new(on_event)
    listener.register("object:state-changed:selected")
    with open(fifo, "w") as keyboard:
        keyboard.write("highlight\n")
    GLib.timeout_add(2000, lambda: Atspi.event_quit() or False)
    Atspi.event_main()
    window = keyboard_windows()[0]
    chosen = [c.get_name() for c in controls(window)
              if c.get_state_set().contains(Atspi.StateType.SELECTED)]
    print("selected: %s" % "|".join(chosen))
    print("events: %s" % "|".join(events))


def listen(events, kinds, act, seconds=1.0, then=None):
    """Runs act with listeners for the event kinds on, and then after the given seconds, both
    inside the event loop, as a screen reader does (libatspi keeps what it read only there)."""
    def on_event(event):
        events.append(event)

    def end():
        if then:
            then()
        Atspi.event_quit()
        return False

    listener = Atspi.EventListener.new(on_event)
    for kind in kinds:
        listener.register(kind)
    GLib.idle_add(lambda: (act(), False)[1])
    GLib.timeout_add(int(seconds * 1000), end)
    Atspi.event_main()
    for kind in kinds:
        listener.deregister(kind)


def heard(name):
    control = find(name)
    index = controls(keyboard_windows()[0]).index(control)
    place = control.get_index_in_parent()
    events = []
    listen(events, ["object:property-change:accessible-name", "object:state-changed:checked"],
           lambda: control.do_action(0))
    for e in events:
        if e.source is None or e.source.get_index_in_parent() != place:
            continue
        if e.type.startswith("object:property-change"):
            print("name changed")
        else:
            print("checked: %d" % e.detail1)
    # Called by a new name, it is a new object: read where it stands among its window's.
    renamed = controls(keyboard_windows()[0])[index]
    print("name: %s" % renamed.get_name())


def hover(x, y):
    import subprocess
    window = keyboard_windows()[0]
    events = []
    seen = []

    def cells():
        buttons = [c for c in controls(window) if c.get_role() == Atspi.Role.PUSH_BUTTON]
        return [c.get_name() for c in buttons if not is_key(c) and not is_single(c.get_name())]

    def move():
        cells()  # read once before: a client that keeps what it read must be told of changes
        subprocess.run(["xdotool", "mousemove", str(x), str(y)], check=True)

    listen(events, ["object:property-change:accessible-name",
                    "object:property-change:accessible-description"],
           move, then=lambda: seen.extend(cells()))
    print("changes: %d" % len(events))
    print("cells: %s" % "|".join(seen))


def at_point(x, y):
    for window in keyboard_windows():
        wx, wy, ww, wh = extents(window)
        if not (wx <= x < wx + ww and wy <= y < wy + wh):
            continue
        node = window
        while True:
            inner = node.get_accessible_at_point(x, y, Atspi.CoordType.SCREEN)
            if inner is None:
                break
            node = inner
        return node.get_name()
    fail("no keyboard window at %d,%d" % (x, y))


def selected_now():
    window = keyboard_windows()[0]
    print("|".join(c.get_name() for c in controls(window)
                   if c.get_state_set().contains(Atspi.StateType.SELECTED)))


if __name__ == "__main__":
    command = sys.argv[1]
    if command == "check":
        check(len(sys.argv) > 2 and sys.argv[2] == "board")
    elif command == "press":
        press(sys.argv[2])
    elif command == "key":
        print(key_name(int(sys.argv[2])))
    elif command == "cell":
        print(cell_name(int(sys.argv[2])))
    elif command == "selected":
        selected(sys.argv[2])
    elif command == "heard":
        heard(sys.argv[2])
    elif command == "hover":
        hover(int(sys.argv[2]), int(sys.argv[3]))
    elif command == "where":
        x, y, w, h = extents(find(sys.argv[2]))
        print("%d %d" % (x + w // 2, y + h // 2))
    elif command == "place":
        x, y, w, h = extents(cell(int(sys.argv[2])))
        print("%d %d" % (x + w // 2, y + h // 2))
    elif command == "at":
        print(at_point(int(sys.argv[2]), int(sys.argv[3])))
    elif command == "now":
        selected_now()
    else:
        fail("unknown command " + command)
