#!/usr/bin/env python3
"""What the tool says when it does not understand, and what it says about
itself: each case runs the tool and checks its exit status and that standard
output or standard error holds every expected piece.

usage: cli_messages.py ORVO_BIBLE_TOOL
"""

import json
import os
import subprocess
import sys
import tempfile

TOOL = sys.argv[1]
failures = []


def run(args, **kw):
    return subprocess.run([TOOL] + args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, **kw)


def expect(args, status, stdout=(), stderr=(), **kw):
    p = run(args, **kw)
    out, err = p.stdout.decode("utf-8", "replace"), p.stderr.decode("utf-8", "replace")
    shown = " ".join(args)
    if p.returncode != status:
        failures.append("%s: exit %d, expected %d (stderr: %s)" % (shown, p.returncode, status, err.strip()))
    for piece in stdout:
        if piece not in out:
            failures.append("%s: standard output lacks %r: %r" % (shown, piece, out[:300]))
    for piece in stderr:
        if piece not in err:
            failures.append("%s: standard error lacks %r: %r" % (shown, piece, err[:300]))
    return p


ids = [r["id"] for r in json.loads(run(["versions", "--json"]).stdout)]
all_ids = ", ".join(ids)

# A mistyped subcommand names the word and the nearest subcommand.
for word, nearest in [("shwo", "show"), ("version", "versions"), ("serach", "search"),
                      ("imprt", "import"), ("xrefs", "xref"), ("Show", "show"),
                      ("ξref", "xref"), ("показать", None)]:
    pieces = ['unknown command "%s"' % word]
    if nearest:
        pieces.append('the nearest is "%s"' % nearest)
    expect([word, "kjv", "John 3:16"], 2, stderr=pieces + ["versions, show"])

# An unknown version names the id and lists the ids.
for args, bad in ((["show", "kjvv", "John 3:16"], "kjvv"), (["show", "Ελληνικά", "John 3:16"], "Ελληνικά"),
                  (["search", "--versions", "kjv,lsgg", "God"], "lsgg"),
                  (["search", "--exact", "God", "kjv", "lsgg"], "lsgg"),
                  (["books", "Ελληνικά"], "Ελληνικά")):
    expect(args, 2, stderr=['unknown version "%s"' % bad, "the built-in versions are " + all_ids])

# Hits of several imported files are labelled with their files.
with tempfile.TemporaryDirectory() as tmp:
    a, b = os.path.join(tmp, "a.txt"), os.path.join(tmp, "β.txt")
    with open(a, "w", encoding="utf-8") as f:
        f.write("mercy and truth\nλόγος καὶ ἔλεος mercy\n")
    with open(b, "w", encoding="utf-8") as f:
        f.write("no mercy here\n")
    p = expect(["search", "mercy", "--import", a, "--import", b], 0,
               stdout=["Genesis 1:1 (%s): mercy and truth" % a,
                       "Genesis 1:2 (%s): λόγος καὶ ἔλεος mercy" % a,
                       "Genesis 1:1 (%s): no mercy here" % b, "3 hits"])
    hits = json.loads(run(["search", "--json", "mercy", "--import", a, "--import", b]).stdout)["hits"]
    if [(h["ref"], h.get("file")) for h in hits] != [("Genesis 1:1", a), ("Genesis 1:2", a),
                                                      ("Genesis 1:1", b)]:
        failures.append("search --json --import: hits not labelled with their files: %r" % hits)
    # The library's own search too, after the built-in versions and within
    # its limit of 4,096 hits in all.
    expect(["search", "--exact", "--text", "mercy", "--import", a, "--import", b], 0,
           stdout=["Genesis 1:1 (%s): mercy and truth" % a,
                   "Genesis 1:2 (%s): λόγος καὶ ἔλεος mercy" % a,
                   "Genesis 1:1 (%s): no mercy here" % b, "3 hits"])
    got = json.loads(run(["search", "--json", "--exact", "mercy and truth", "kjv",
                          "--import", a, "--import", b]).stdout)
    labels = [(h["version"], h.get("file")) for h in got["hits"]]
    if labels[-1:] != [("user", a)] or any(v != "kjv" or f for v, f in labels[:-1]) \
            or len(labels) < 2 or got["limited"]:
        failures.append("search --exact --json with kjv and imports: %r" % labels)
    many = os.path.join(tmp, "многие.txt")
    with open(many, "w", encoding="utf-8") as f:
        f.write("mercy 慈悲\n" * 4095)
    got = json.loads(run(["search", "--json", "--exact", "mercy", "--import", many,
                          "--import", a, "--import", b]).stdout)
    files = [h.get("file") for h in got["hits"]]
    shape = (got["count"], got["limited"], files.count(many), files.count(a), files.count(b))
    if shape != (4096, True, 4095, 1, 0) or got["hits"][-1]["ref"] != "Genesis 1:1":
        failures.append("search --exact over imports past the hit limit: %r" % (shape,))

# --version gives the tool's and the libraries' versions.
p = expect(["--version"], 0, stdout=["orvo-bible 1.", "liborvo_bible 1.", "liborvo_bible_reader 1."])

# A failed write is an error with a message, never a silent success.
if os.path.exists("/dev/full"):
    for args in (["versions"], ["versions", "--json"], ["show", "kjv", "Ps 119"],
                 ["xref", "John 3:16"], ["--help"]):
        with open("/dev/full", "wb") as full:
            p = subprocess.run([TOOL] + args, stdout=full, stderr=subprocess.PIPE)
        err = p.stderr.decode("utf-8", "replace")
        if p.returncode != 2 or "orvo-bible: cannot write the output: No space left on device" not in err:
            failures.append("%s > /dev/full: exit %d, %r" % (" ".join(args), p.returncode, err))

# The versions table shows the catalogue's name and year and both counts.
p = expect(["versions"], 0, stdout=["advertised", "in the text", "King James Version (1611)"])
rows = {line.split()[0]: line.split() for line in p.stdout.decode().splitlines()[2:]}
if rows.get("synodal", [])[-4:-2] != ["66", "31102"] or rows.get("synodal", [])[-2] != "78":
    failures.append("versions: synodal should advertise 66 books and hold 78: %r" % rows.get("synodal"))
listing = json.loads(run(["versions", "--json"]).stdout)
syn = next(r for r in listing if r["id"] == "synodal")
if (syn["books"], syn["books_held"]) != (66, 78):
    failures.append("versions --json: synodal %r" % syn)

for f in failures:
    print("cli messages: " + f, file=sys.stderr)
sys.exit(1 if failures else 0)
