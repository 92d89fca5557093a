#!/usr/bin/env bash
# orvo-bible search and import: output, the limit note and exit statuses.
set -u
tool="$1"
fails=0
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
printf 'gen 1 1\tIn the beginning was the Word\n\n  And the Word was with God  \r\n' > "$tmp/mine.txt"

# check NAME WANT_STATUS WANT_SUBSTRING -- ARGS...
check() {
  local name="$1" want_rc="$2" want="$3"
  shift 4
  local out rc
  out="$("$tool" "$@" 2>&1)"
  rc=$?
  if [[ "$rc" != "$want_rc" || "$out" != *"$want"* ]]; then
    echo "FAIL: $name: status $rc, output: ${out:0:300}"
    fails=$((fails + 1))
  fi
}
check one-hit 0 $'John 11:35 (kjv): Jesus wept.\n1 hit' -- search "Jesus wept" kjv
check whole-text 0 "John 3:16 (kjv): For God so loved the world, that he gave" -- search --text "so loved the world, that he" kjv
check none 1 "0 hits" -- search "xyzzyq" kjv
check too-short 2 "bible_search: query too short" -- search "a" kjv
check unknown-version 2 "bible_load: unknown version" -- search "God" nosuch
check limit 0 "stopped at the limit of 4096 hits" -- search "the" kjv
check import-only 0 $'Genesis 1:2 (user): And the Word was with God\n2 hits' -- search --import "$tmp/mine.txt" "the word"
check import-beside 0 "John 1:1 (kjv)" -- search --import "$tmp/mine.txt" "the word was with god" kjv
check import-missing 2 "bible_import_file: cannot open file" -- search --import "$tmp/none.txt" "word"
check json 0 '{"query":"Jesus wept","count":1,"limited":false,"hits":[{"ref":"John 11:35","version":"kjv","text":"Jesus wept.","snippet":"Jesus wept."}]}' -- search --json "Jesus wept" kjv
check import-count 0 "2" -- import "$tmp/mine.txt"
check import-ref 0 "And the Word was with God" -- import "$tmp/mine.txt" "Genesis 1:2"
check import-not-in 1 "bible_lookup: book not in this version" -- import "$tmp/mine.txt" "Exodus 1:1"
[[ "$fails" == 0 ]] && echo "cli search/import: all passed"
exit $((fails > 0))
