#!/usr/bin/env python3
"""Checks that the tool's --help, its man page and the README's
"Command-line tool" section describe the same subcommands and options:
every subcommand and every long option the tool accepts is in the other two,
and every subcommand the documents name is one the tool has.

usage: help_agrees.py ORVO_BIBLE_TOOL MAN_PAGE README
"""

import re
import subprocess
import sys

tool, man_path, readme_path = sys.argv[1:4]


def helptext(*args):
    return subprocess.run([tool, *args, "--help"], stdout=subprocess.PIPE, check=True).stdout.decode()


def subcommands(text):
    names, inside = [], False
    for line in text.splitlines():
        if line.startswith("Subcommands:"):
            inside = True
        elif inside and line.startswith("  ") and line.strip():
            names.append(line.split()[0])
        elif inside and not line.strip():
            inside = False
    return names


def long_options(text):
    return sorted(set(re.findall(r"(?<![\w-])--[a-z][a-z-]*", text)) - {"--help"})


with open(man_path, encoding="utf-8") as f:
    man = f.read().replace("\\-", "-").replace("\\fB", "").replace("\\fR", "").replace("\\fI", "").replace("\\fP", "")
with open(readme_path, encoding="utf-8") as f:
    readme = f.read()
m = re.search(r"^## Command-line tool\n(.*?)(?=^## )", readme, re.S | re.M)
section = m.group(1) if m else ""
failures = []
if not section:
    failures.append("README has no \"Command-line tool\" section")

top = helptext()
names = subcommands(top)
man_subs = re.search(r"^\.SH SUBCOMMANDS\n(.*?)(?=^\.SH )", man, re.S | re.M)
man_subs = man_subs.group(1) if man_subs else ""
documented_man = set(re.findall(r"^\.TP\n\.B[IR]? \"?([a-z]+)", man_subs, re.M))
documented_readme = set(re.findall(r"^orvo-bible ([a-z]+)", section, re.M))
for name in names:
    if name not in documented_man:
        failures.append("man page: no entry for subcommand %s" % name)
    if name not in documented_readme:
        failures.append("README: no line for subcommand %s" % name)
    for opt in long_options(helptext(name)):
        if not re.search(re.escape(opt) + r"(?![a-z-])", man):
            failures.append("man page: %s %s is not described" % (name, opt))
        if not re.search(re.escape(opt) + r"(?![a-z-])", section):
            failures.append("README: %s %s is not described" % (name, opt))
for name in sorted((documented_man | documented_readme) - set(names)):
    failures.append("documented subcommand %s is not in the tool" % name)
for opt in long_options(top):
    if opt not in man or opt not in section:
        failures.append("%s (top level) is not in the man page and the README" % opt)

for f in failures:
    print("help agrees: " + f, file=sys.stderr)
sys.exit(1 if failures else 0)
