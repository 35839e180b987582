#!/usr/bin/python3
"""Random picks, phrases among them, into a GTK text view with every core busy.

Run it through tests/desktop/run-desktop.sh:

    test-send-order.py QELVAN_BINARY POINTER_DRIVER TABLE_FOLDER

The pointer goes as a hand would: onto a key, a short look, onto a cell, a short look, a
click; a phrase is clicked 100 ms after its character, some 40 ms after it, while the
character still waits in its pause. After a phrase the next move waits until the keyboard has
put the pointer on the grid, as a person sees it jump. The text view must end up holding every
pick, in click order. One busy loop a core runs meanwhile (QELVAN_ORDER_LOAD=0: none).

QELVAN_ORDER_PICKS (default 200), QELVAN_ORDER_SEED; screenshots and the keyboard's output
stay in $QELVAN_SHOTS when it is set.
"""

import difflib
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time

# Pinyin I keys whose characters open phrases (not the symbol and ampersand keys).
KEYS = [k for k in range(6, 117) if k not in (59, 60, 61, 62, 63, 64)]
GROUP = 12  # characters a key's group shows
PHRASE_HEAD_EVERY = 3  # every third character of a group heads phrases
BACK_CELL = 20


def character(key, index):
    return chr(0x4E00 + key * GROUP + index)


def tails_of(key, index):
    """The tails of the phrases that begin with the character, 2 to 5 of them."""
    if index % PHRASE_HEAD_EVERY:
        return []
    base = 0x6000 + (key * GROUP + index) * 10
    return [chr(base + 2 * n) + chr(base + 2 * n + 1) for n in range(2 + (key + index) % 4)]


def write_table(path, lines):
    with open(path, "w", encoding="utf-8-sig", newline="") as f:
        f.write("\r\n".join(lines))


def write_tables(folder):
    cells = {k: "".join(character(k, i) for i in range(GROUP)) for k in KEYS}
    write_table(os.path.join(folder, "a2.txt"), [f"{k:03d}:{cells.get(k, '')}" for k in range(121)])
    phrases = []
    for k in KEYS:
        for i in range(GROUP):
            phrases += [character(k, i) + t for t in tails_of(k, i)]
    write_table(os.path.join(folder, "wtt.txt"), phrases)


class Failure(Exception):
    pass


def xdotool(*args):
    return subprocess.run(["xdotool", *map(str, args)], check=True, capture_output=True,
                          text=True).stdout


def wait_for(what, condition, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.02)
    raise Failure(f"{what} within {seconds} s")


def geometry(window):
    values = dict(line.split("=", 1) for line in xdotool("getwindowgeometry", "--shell",
                                                         window).split())
    return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])


class Pointer:
    """The pointer driver: each run of commands is answered once the X server has taken it."""

    def __init__(self, driver):
        self.process = subprocess.Popen([driver], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        text=True)

    def run(self, *commands):
        self.process.stdin.write(" ".join(map(str, commands)) + "\n")
        self.process.stdin.flush()
        answer = self.process.stdout.readline().split()
        if not answer:
            raise Failure("the pointer driver ended")
        return answer

    def where(self):
        x, y = self.run("where")
        return int(x), int(y)


class Keyboard:
    """Screen points of the direct window's keys and cells (its layout at zoom 1)."""

    def __init__(self, window):
        self.x, self.y, _, _ = geometry(window)

    def key(self, k):
        return self.x + 216 + 32 * (k // 11) + 16, self.y + 32 + 16 * (k % 11) + 8

    def cell(self, c):
        return self.x + 8 + 32 * (c % 6) + 16, self.y + 40 + 24 * (c // 6) + 12

    def on_cell(self, point, c):
        left, top = self.x + 8 + 32 * (c % 6), self.y + 40 + 24 * (c // 6)
        return left <= point[0] < left + 32 and top <= point[1] < top + 24


def plan(rng, picks):
    """Each pick: key, cell, the phrase's cell or None, the gap before the phrase; the text."""
    steps, expected = [], []
    for _ in range(picks):
        key, index = rng.choice(KEYS), rng.randrange(GROUP)
        tails = tails_of(key, index)
        phrase = rng.randrange(len(tails)) if tails and rng.random() < 0.5 else None
        # The tails fill the cells in order, passing over the picked character's own cell.
        tail_cell = None if phrase is None else phrase if phrase < index else phrase + 1
        gap = rng.choice((40, 100, 100, 100))  # ms from the character's click
        steps.append((key, index, tail_cell, gap))
        expected.append(character(key, index))
        if phrase is not None:
            expected.append(tails[phrase])
    return steps, expected


def compare(expected, got):
    """Characters clicked that did not arrive in their place, and characters that came extra."""
    matcher = difflib.SequenceMatcher(None, list("".join(expected)), list(got), autojunk=False)
    missing = sum(i2 - i1 for op, i1, i2, _, _ in matcher.get_opcodes() if op in ("delete",
                                                                                 "replace"))
    extra = sum(j2 - j1 for op, _, _, j1, j2 in matcher.get_opcodes() if op in ("insert",
                                                                                "replace"))
    return missing, extra


def main():
    qelvan, driver, tables = (os.path.realpath(a) for a in sys.argv[1:4])
    for tool in ("yad", "xdotool", "import"):
        if not shutil.which(tool):
            print(f"send order: {tool} is not installed; skipping (tools/install-deps.sh "
                  "installs it)", file=sys.stderr)
            return 77
    picks = int(os.environ.get("QELVAN_ORDER_PICKS", "200"))
    seed = int(os.environ.get("QELVAN_ORDER_SEED", str(random.randrange(1 << 30))))
    load = os.environ.get("QELVAN_ORDER_LOAD", "1") != "0"
    work = tempfile.mkdtemp(prefix="qelvan-order.")
    shots = os.environ.get("QELVAN_SHOTS") or work
    for name in ("runtime", "config", "data"):  # a session of its own: lock, settings, data
        os.mkdir(os.path.join(work, name), 0o700)
    env = dict(os.environ, XDG_RUNTIME_DIR=os.path.join(work, "runtime"),
               XDG_CONFIG_HOME=os.path.join(work, "config"),
               XDG_DATA_HOME=os.path.join(work, "data"))
    for name in os.listdir(tables):
        shutil.copy(os.path.join(tables, name), work)
    write_tables(work)
    processes, hogs = [], []
    log = open(os.path.join(work, "qelvan.log"), "w")
    try:
        out = open(os.path.join(work, "view.out"), "w")
        view = subprocess.Popen(["yad", "--text-info", "--editable", "--title=order-view",
                                 "--width=400", "--height=300"], stdout=out,
                                stderr=subprocess.DEVNULL, env=env)
        processes.append(view)
        view_window = xdotool("search", "--sync", "--name", "^order-view$").split()[0]
        xdotool("windowactivate", "--sync", view_window)
        keyboard_process = subprocess.Popen([qelvan], cwd=work, stdout=log, stderr=log, env=env)
        processes.append(keyboard_process)
        direct = xdotool("search", "--sync", "--onlyvisible", "--classname", "^qelvan$").split()[0]
        time.sleep(0.5)
        kb = Keyboard(direct)
        steps, expected = plan(random.Random(seed), picks)
        print(f"send order: {picks} picks, {sum(1 for s in steps if s[2] is not None)} with a "
              f"phrase, seed {seed}, {len(os.sched_getaffinity(0)) if load else 0} busy loops")
        sys.stdout.flush()
        if load:
            hogs = [subprocess.Popen(["sh", "-c", "exec yes >/dev/null"])
                    for _ in os.sched_getaffinity(0)]
        mouse = Pointer(driver)
        processes.append(mouse.process)
        # From above the keyboard onto its keys: the text view becomes the target.
        mouse.run("move", kb.x + 300, kb.y - 60, "sleep", 150, "move", *kb.key(KEYS[0]),
                  "sleep", 150)
        started = time.monotonic()
        for n, (key, index, tail_cell, gap) in enumerate(steps):
            chain = ["move", *kb.key(key), "sleep", 80, "move", *kb.cell(index), "sleep", 60,
                     "click", 1]
            if tail_cell is not None:
                chain += ["sleep", gap, "move", *kb.cell(tail_cell), "click", 1]
            mouse.run(*chain)
            if tail_cell is not None:
                # The symbol page's back cell gets the pointer once the phrase is typed.
                wait_for(f"pick {n + 1}: the pointer not on the back cell after the phrase of "
                         f"cell {tail_cell}", lambda: kb.on_cell(mouse.where(), BACK_CELL), 10)
        clicking = time.monotonic() - started
        # The last sends: once what the view shows stops changing (the picks take tens of ms).
        time.sleep(2)
        for hog in hogs:
            hog.kill()
        subprocess.run(["import", "-window", "root", os.path.join(shots, "send-order.png")],
                       stderr=subprocess.DEVNULL)
        view.send_signal(signal.SIGUSR1)  # yad prints the view's text and ends
        view.wait(10)
        out.close()
        with open(os.path.join(work, "view.out"), encoding="utf-8") as f:
            got = f.read().rstrip("\n")
        want = "".join(expected)
        missing, extra = compare(expected, got)
        print(f"send order: {len(want)} characters clicked in {clicking:.1f} s, {len(got)} "
              f"arrived; {missing} missing or misplaced, {extra} extra")
        if got != want:
            at = next((i for i, (a, b) in enumerate(zip(want, got)) if a != b),
                      min(len(want), len(got)))
            raise Failure(f"the view differs from the picks from character {at} on: want "
                          f"'{want[at:at + 12]}', got '{got[at:at + 12]}' (seed {seed})")
        print("PASS")
        return 0
    except (Failure, subprocess.CalledProcessError, subprocess.TimeoutExpired, IndexError) as e:
        print(f"FAIL: {e}", file=sys.stderr)
        subprocess.run(["import", "-window", "root", os.path.join(shots, "failure.png")],
                       stderr=subprocess.DEVNULL)
        log.flush()
        with open(os.path.join(work, "qelvan.log")) as f:
            sys.stderr.write("--- keyboard's output:\n" + f.read())
        return 1
    finally:
        for p in hogs + processes:
            if p.poll() is None:
                p.terminate()
        for p in hogs + processes:
            try:
                p.wait(10)
            except subprocess.TimeoutExpired:
                p.kill()
        if not os.environ.get("QELVAN_SHOTS"):
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
