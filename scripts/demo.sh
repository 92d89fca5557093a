#!/usr/bin/env bash
# The library's main job from the command line: a verse, a chapter, searches,
# cross-references and the Greek words under a verse.
set -euo pipefail
tool="${1:-build/orvo-bible}"
run() {
  printf '\n$ orvo-bible'
  for a in "$@"; do
    case "$a" in *'"'*) printf " '%s'" "$a" ;; *' '*) printf ' "%s"' "$a" ;; *) printf ' %s' "$a" ;; esac
  done
  printf '\n'
  "$tool" "$@"
}
run versions | sed -n '1,8p;$a\  ... (39 versions; orvo-bible versions --json for the library listing)'
run show kjv "John 3:16"
run show kjv "Ps 23"
run search "God so loved" kjv
run xref "John 3:16"
run search '"love one another" NEAR/8 commandment' kjv
run words "John 3:16"
