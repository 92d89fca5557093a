#!/usr/bin/env python3
"""Runs every subcommand of the tool with --json over every built-in version
and over imported files (one of them binary), and checks what each prints:
every input is well formed, so each run exits 0 with a non-empty, valid UTF-8
JSON document on standard output, or 1 (nothing found) with such a document
or a message on standard error; an exit 2 or any other outcome is a failure.

usage: json_sweep.py ORVO_BIBLE_TOOL
"""

import concurrent.futures
import json
import os
import random
import subprocess
import sys
import tempfile
import threading

TOOL = sys.argv[1]
failures = []
runs = 0
lock = threading.Lock()

# What each subcommand is run with; {v} is a version id, {f} an imported file.
# Subcommands that print no JSON (serve) are left out on purpose.
PER_VERSION = [
    ["show", "--json", "{v}", "John 3:16"],
    ["show", "--json", "{v}", "Ps 23"],
    ["show", "--json", "{v}", "Gen 1:1-3; Matt 1:1"],
    ["show", "--json", "{v},kjv", "Ps 23"],
    ["show", "--json", "--own-numbering", "{v},kjv", "Ps 23:1"],
    ["books", "--json", "{v}"],
    ["words", "--json", "--version", "{v}", "Gen 1:1; John 3:16"],
    ["search", "--json", "--versions", "{v}", "God"],
    ["search", "--json", "--exact", "--versions", "{v}", "God"],
]
QUERIES = ["Gott", "Бог", "神", "vie éternelle", "λόγος", "אֱלֹהִים", "Đức Chúa Trời", "하나님"]
ONCE = [
    ["versions", "--json"],
    ["xref", "--json", "John 3:16"],
    ["xref", "--json", "Ps 23:1"],
    ["strongs", "--json", "H430"],
    ["strongs", "--json", "ἀγαπάω"],
    ["strongs", "--json", "--study", "--versions", "kjv,synodal,cuv,wlc", "--limit", "20", "G25"],
    ["show", "--json", "kjv,synodal,wlc,lsg,cuv,kr,byz,svd", "Ps 23; John 1:1-3"],
] + [["search", "--json", q] for q in QUERIES] + [
    ["search", "--json", "--exact", q] for q in QUERIES] + [
    ["search", "--json", "--marks", "--all-words", "--books", "nt", "λογος θεος"]]
PER_IMPORT = [
    ["import", "--json", "{f}"],
    ["import", "--json", "{f}", "Genesis 1:1"],
    ["import", "--json", "{f}", "Genesis 1"],
    ["search", "--json", "--import", "{f}", "--versions", "kjv", "the"],
    ["search", "--json", "--exact", "--import", "{f}", "an"],
]
SKIPPED = {"serve"}


def check_strings(value, where):
    """Every string must encode as UTF-8 (no lone surrogates from \\ud800 escapes)."""
    if isinstance(value, str):
        value.encode("utf-8")
    elif isinstance(value, list):
        for v in value:
            check_strings(v, where)
    elif isinstance(value, dict):
        for k, v in value.items():
            check_strings(k, where)
            check_strings(v, where)


def run(args):
    global runs
    with lock:
        runs += 1
    p = subprocess.run([TOOL] + args, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    shown = " ".join(args)
    if p.returncode in (0, 1) and p.stdout.strip():
        try:
            text = p.stdout.decode("utf-8")  # strict: a bad byte fails
            check_strings(json.loads(text), shown)
        except (UnicodeError, ValueError) as e:
            failures.append("%s: output is not valid UTF-8 JSON: %s" % (shown, e))
    elif p.returncode == 0:
        failures.append("%s: exit 0 with no output" % shown)
    elif p.returncode == 1:
        if not p.stderr.strip():
            failures.append("%s: exit 1 with no output and no message" % shown)
    else:
        failures.append("%s: exit %d: %s" % (shown, p.returncode, p.stderr[-300:]))


def subcommands():
    out = subprocess.run([TOOL, "--help"], stdout=subprocess.PIPE, check=True).stdout.decode()
    names, in_list = [], False
    for line in out.splitlines():
        if line.startswith("Subcommands:"):
            in_list = True
        elif in_list and line.startswith("  ") and line.strip():
            names.append(line.split()[0])
        elif in_list and not line.strip():
            in_list = False
    return names


def main():
    swept = {a[0] for a in PER_VERSION + ONCE + PER_IMPORT}
    for name in subcommands():
        if name not in swept and name not in SKIPPED:
            failures.append("subcommand %s is not in the sweep" % name)
    ids = [r["id"] for r in json.loads(subprocess.run(
        [TOOL, "versions", "--json"], stdout=subprocess.PIPE, check=True).stdout)]
    # The runs are independent processes: several at a time.
    with concurrent.futures.ThreadPoolExecutor(max_workers=8) as pool:
        jobs = [[a.format(v=v) for a in args] for v in ids for args in PER_VERSION] + ONCE
        list(pool.map(run, jobs))
    with tempfile.TemporaryDirectory() as tmp:
        rng = random.Random(16)
        files = {
            "binary.bin": bytes(rng.randrange(256) for _ in range(20000)),
            # lines cut inside characters, latin-1, NUL, an overlong form, a surrogate
            "broken.txt": "\n".join([
                "Ἐν ἀρχῇ ἦν ὁ λόγος, καὶ ὁ λόγος ἦν πρὸς τὸν θεόν",
                "בְּרֵאשִׁית בָּרָא אֱלֹהִים", "В начале было Слово", "太初有道，道與神同在",
                "Car Dieu a tant aimé le monde",
            ]).encode() + b"\nan \xe9t\xe9 latin\nan \xe5\xa4\n\xc0\xaf an\n\xed\xa0\x80 an\nan\x00nul\n",
        }
        for name, data in files.items():
            path = os.path.join(tmp, name)
            with open(path, "wb") as f:
                f.write(data)
            for args in PER_IMPORT:
                run([a.format(f=path) for a in args])
    for f in failures:
        print("json sweep: " + f, file=sys.stderr)
    print("json sweep: %d runs, %d failures" % (runs, len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
