#!/usr/bin/env python3
"""learned-store-sample.py TABLES N: prints a learned-words file of N entries, for benchmarks.

Words of two to four characters drawn from the groups of the table set (pinyin I), and as many
"what followed" entries between them, with counts and times spread as a long use would leave
them. Written in the keyboard's own file format (w word uses seen time / n word next count
time)."""
import random
import sys


def main():
    tables, count = sys.argv[1], int(sys.argv[2])
    characters = []
    with open(tables + "/a2.txt", "rb") as f:
        raw = f.read()
    text = raw[3:].decode("utf-8") if raw.startswith(b"\xef\xbb\xbf") else raw.decode("cp950", "replace")
    for line in text.splitlines():
        characters.extend(c for c in line[4:] if "\u4e00" <= c <= "\u9fff")
    rng = random.Random(7)
    words = set()
    while len(words) < count // 2:
        words.add("".join(rng.choice(characters) for _ in range(rng.choice((2, 2, 2, 3, 4)))))
    words = sorted(words)
    out = ["# qelvan learned words sample"]
    for w in words:
        out.append("w\t%s\t%d\t0\t%d" % (w, rng.randint(1, 40), 1700000000 + rng.randint(0, 10**7)))
    for _ in range(count - len(words)):
        out.append("n\t%s\t%s\t%d\t%d" % (rng.choice(words), rng.choice(words), rng.randint(1, 9),
                                        1700000000 + rng.randint(0, 10**7)))
    sys.stdout.write("\n".join(out) + "\n")


main()
