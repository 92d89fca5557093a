#!/usr/bin/env bash
# orvo-bible xref: output, messages and exit statuses (show and books are
# tested with the reader, tests/reader/cli_show_books.sh). The core's own
# 27-verse table is bible_crossrefs's, tested in test_crossrefs.cpp.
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
# The cross-references of the reader's table, strongest first, one a line.
expect 0 "Romans 5:8" "" -- xref "John 3:16"
expect 0 "Romans 5:8" "" -- xref "Jean 3:16"
expect 0 "Philippians 4:19" "" -- xref "Psalm 23:1"
expect 0 "Philippians 4:19" "" -- xref --versions synodal "Ps 22:1"
expect 0 "2 Chronicles 36:22–23; Ezra 1:1–3" "" -- xref "Isa 44:28"
expect 0 "John 3:16" "" -- xref --to "1 John 4:10"
expect 1 "" 'no cross-references for "John 3:16"' -- xref --min-votes 100000 "John 3:16"
expect 1 "" '"3 John 1:15" is not in kjv' -- xref --versions kjv "3 John 1:15"
expect 2 "" 'unknown book "Jhx" at position 1' -- xref "Jhx 3:16"
expect 2 "" 'unknown version "nosuch"' -- xref --versions nosuch "John 3:16"
json="$("$tool" xref --json --limit 3 "gen 1:3")"
[[ "$json" == '{"passage":"Genesis 1:3","versions":[],"direction":"from",'*'"attribution":"Cross-references: OpenBible.info'* ]] ||
  { echo "FAIL: xref --json: $json"; fails=$((fails + 1)); }
lines="$("$tool" xref "John 3:16" | wc -l)"
[[ "$lines" == 23 ]] || { echo "FAIL: xref John 3:16 printed $lines lines"; fails=$((fails + 1)); }
lines="$("$tool" xref --limit 2 "John 3:16-18" | wc -l)"
[[ "$lines" == 6 ]] || { echo "FAIL: xref --limit 2 John 3:16-18 printed $lines lines"; fails=$((fails + 1)); }
# The vote filter: a pair with negative votes shows with --all-votes alone.
all="$("$tool" xref --all-votes "Eph 6:17" | grep -c "^1 Samuel 17:58$")"
some="$("$tool" xref "Eph 6:17" | grep -c "^1 Samuel 17:58$")"
[[ "$all" == 1 && "$some" == 0 ]] || { echo "FAIL: --all-votes: $all, default: $some"; fails=$((fails + 1)); }
# Texts beside each link, in each version's script and own numbering.
out="$("$tool" xref --versions kjv,synodal,byz,cuv,wlc --limit 1 "John 3:16")"
for v in kjv synodal byz cuv wlc; do
  [[ "$out" == *"  $v "* ]] || { echo "FAIL: xref --versions: no $v line"; fails=$((fails + 1)); }
done
re=$'\n  wlc +\\(not in this version\\)'
[[ "$out" =~ $re ]] || { echo "FAIL: wlc has no Romans: $out"; fails=$((fails + 1)); }
want="$("$tool" show synodal "Romans 5:8" | cut -d' ' -f3-)"
[[ "$out" == *"  synodal  $want"* ]] || { echo "FAIL: synodal text: $out"; fails=$((fails + 1)); }
[[ "$fails" == 0 ]] && echo "cli xref: all passed"
exit $((fails > 0))
