#!/usr/bin/env bash
# orvo-bible xref: output, messages and exit statuses (show and books are
# tested with the reader, tests/reader/cli_show_books.sh).
set -u
tool="$1"
fails=0
# expect STATUS STDOUT-FIRST-LINE STDERR-SUBSTRING -- ARGS...
expect() {
  local want_rc="$1" want_out="$2" want_err="$3"
  shift 4
  local out err rc
  out="$("$tool" "$@" 2>/tmp/cli_show_err.$$)"
  rc=$?
  err="$(cat /tmp/cli_show_err.$$)"
  rm -f /tmp/cli_show_err.$$
  local first="${out%%$'\n'*}"
  if [[ "$rc" != "$want_rc" ]] || [[ -n "$want_out" && "$first" != "$want_out" ]] ||
     [[ -n "$want_err" && "$err" != *"$want_err"* ]]; then
    echo "FAIL: $* -> status $rc, first line '$first', stderr '$err'"
    fails=$((fails + 1))
  fi
}
expect 0 "Isaiah 53:5" "" -- xref "John 3:16"
expect 0 "Psalm 65:11" "" -- xref "ps 23:1"
expect 1 "" "no cross-references" -- xref "John 3"
expect 2 "" "bible_crossrefs: unknown book" -- xref "Psalm 23:1"
expect 0 '["Isaiah 45:7","2 Corinthians 4:6","1 Peter 3:5"]' "" -- xref --json "gen 1:3"
lines="$("$tool" xref "John 3:16" | wc -l)"
[[ "$lines" == 11 ]] || { echo "FAIL: xref John 3:16 printed $lines lines"; fails=$((fails + 1)); }
[[ "$fails" == 0 ]] && echo "cli xref: all passed"
exit $((fails > 0))
