#!/usr/bin/env bash
# orvo-bible show / xref: output, messages and exit statuses.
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
expect 0 "For God so loved the world, that he gave his only begotten Son, that whosoever believeth in him should not perish, but have everlasting life." "" -- show kjv "John 3:16"
expect 0 "1 The LORD is my shepherd; I shall not want." "" -- show kjv "Ps 23"
expect 0 "1 I am the rose of Sharon, and the lily of the valleys." "" -- show kjv "Song of Solomon 2"
expect 1 "" "bible_lookup: chapter out of range" -- show kjv "John 99"
expect 1 "" "bible_lookup: verse out of range" -- show kjv "John 3:99"
expect 2 "" "bible_lookup: unknown book" -- show kjv "Psalm 23"
expect 2 "" "bible_lookup: expected 'Book ch[:v]'" -- show kjv "John"
expect 2 "" "bible_load: unknown version" -- show nosuch "John 3:16"
expect 0 "Isaiah 53:5" "" -- xref "John 3:16"
expect 0 "Psalm 65:11" "" -- xref "ps 23:1"
expect 1 "" "no cross-references" -- xref "John 3"
expect 2 "" "bible_crossrefs: unknown book" -- xref "Psalm 23:1"
expect 2 "" "" -- show kjv
expect 0 '{"version":"kjv","ref":"John 11:35","text":"Jesus wept."}' "" -- show --json kjv "John 11:35"
expect 0 '{"version":"kjv","ref":"Ps 117","verses":["O praise the LORD, all ye nations: praise him, all ye people.","For his merciful kindness is great toward us: and the truth of the LORD endureth for ever. Praise ye the LORD."]}' "" -- show --json kjv "Ps 117"
expect 0 '["Isaiah 45:7","2 Corinthians 4:6","1 Peter 3:5"]' "" -- xref --json "gen 1:3"
lines="$("$tool" show kjv "Ps 23" | wc -l)"
[[ "$lines" == 6 ]] || { echo "FAIL: Ps 23 printed $lines lines"; fails=$((fails + 1)); }
lines="$("$tool" xref "John 3:16" | wc -l)"
[[ "$lines" == 11 ]] || { echo "FAIL: xref John 3:16 printed $lines lines"; fails=$((fails + 1)); }
[[ "$fails" == 0 ]] && echo "cli show/xref: all passed"
exit $((fails > 0))
