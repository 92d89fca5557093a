#!/usr/bin/env bash
# The library's main job from the command line: a verse, a chapter, a search.
set -euo pipefail
tool="${1:-build/orvo-bible}"
run() { printf '\n$ orvo-bible %s\n' "$*"; "$tool" "$@"; }
run versions
run show kjv "John 3:16"
run show kjv "Ps 23"
run search "God so loved" kjv
run xref "John 3:16"
