#!/usr/bin/env bash
# The library's main job from the command line: a verse, a chapter, a search.
set -euo pipefail
tool="${1:-build/orvo-bible}"
run() { printf '\n$ orvo-bible %s\n' "$*"; "$tool" "$@"; }
run versions
