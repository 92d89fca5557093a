#!/usr/bin/env bash
# orvo-bible show with citations in the readers' conventions, the note on
# parts no version holds, the numbering of the first version named, and
# messages a reader can act on.
#   cli_show_citations.sh TOOL TEXTS_DIR
set -u
tool="$1"
texts="$2"
# shellcheck source=cli_lib.sh
. "$(dirname "$0")/cli_lib.sh"

# A German citation: John 3:16, named in German.
run show luther "Johannes 3,16"
[[ "$rc" == 0 && "$out" == "Johannes 3:16 $(text luther 43 3 16)" ]] || fail "luther Johannes 3,16: $rc $out $err"
run show luther "Joh 3,16f."
[[ "$(wc -l <<<"$out")" == 2 && "$out" == "Johannes 3:16 "*$'\n'"Johannes 3:17 "* ]] || fail "luther Joh 3,16f.: $out"
run show cuv "約翰福音3章16節"
[[ "$out" == "約翰福音 3:16 $(text cuv 43 3 16)" ]] || fail "cuv 約翰福音3章16節: $out $err"

# Parts no version holds: named on standard error, the rest shown, status 0.
run show kjv "Rom 3:1; 23"
[[ "$rc" == 0 && "$out" == "Romans 3:1 "* && "$err" == "orvo-bible: not in kjv: Romans 23" ]] ||
  fail "Rom 3:1; 23: $rc '$out' '$err'"
run show kjv,lsg "John 3:16, 99"
[[ "$rc" == 0 && "$err" == "orvo-bible: in none of kjv, lsg: John 3:99" ]] || fail "John 3:16, 99: $rc '$err'"
run show --json kjv "Gen 50-51"
[[ "$rc" == 0 && "$out" == *'"missing":["Genesis 51"]'* && "$err" == "orvo-bible: not in kjv: Genesis 51" ]] ||
  fail "--json Gen 50-51: $rc '$err' ${out: -80}"
run show kjv "John 30"
[[ "$rc" == 1 && "$err" == 'orvo-bible: "John 30" is not in kjv' ]] || fail "John 30: $rc '$err'"

# The first version's numbering: synodal's Psalm 22:1 beside the English verse
# that says the same.
run show --english-names synodal,kjv "Пс 22:1"
want="Psalms 22:1"$'\n'"  synodal  $(text synodal 19 22 1)"$'\n'"  kjv      [Psalms 23:1] $(text kjv 19 23 1)"
[[ "$rc" == 0 && "$out" == "$want" ]] || fail "synodal,kjv Пс 22:1: $out"
run show --json synodal,kjv "Пс 22:1"
[[ "$out" == *'"refs":["Psalms 22:1","Psalms 23:1"]'*'"numbering":"synodal"'* ]] || fail "--json synodal,kjv: $out"
run show --english-names kjv,synodal "Ps 23:1"
want="Psalms 23:1"$'\n'"  kjv      $(text kjv 19 23 1)"$'\n'"  synodal  [Psalms 22:1] $(text synodal 19 22 1)"
[[ "$out" == "$want" ]] || fail "kjv,synodal Ps 23:1: $out"

# Messages without the library's function names; an unknown book with the
# nearest names in the language typed.
run show kjv "Jeam 3:16"
[[ "$rc" == 2 && "$err" == 'orvo-bible: unknown book "Jeam" at position 1; did you mean John, James?' ]] ||
  fail "Jeam: $rc '$err'"
run show lsg "Jeam 3:16"
[[ "$err" == 'orvo-bible: unknown book "Jeam" at position 1; did you mean Jean, Jacques?' ]] || fail "lsg Jeam: '$err'"
run show kjv "Xyzzy 3:16"
[[ "$rc" == 2 && "$err" == 'orvo-bible: unknown book "Xyzzy" at position 1' ]] || fail "Xyzzy: $rc '$err'"
run show kjv,synodal "John 3:"
[[ "$rc" == 2 && "$err" == "orvo-bible: expected a verse number at the end" ]] || fail "John 3: '$err'"
run show luther "Joh 3.16"
[[ "$rc" == 2 && "$err" == 'orvo-bible: chapter and verse are written with ":" or "," here, not ".": "3.16" at position 5' ]] ||
  fail "luther Joh 3.16: '$err'"
run show kjv,nosuch "John 3:16"
[[ "$rc" == 2 && "$err" == 'orvo-bible: unknown version "nosuch"'* ]] || fail "nosuch: '$err'"

# Help names the tool, not the path it was run by.
for args in "--help" "show --help"; do
  run $args
  [[ "$rc" == 0 && "$out" == *$'\n'"Usage: orvo-bible "* ]] || fail "$args: ${out:0:200}"
  [[ "$out" == *"$tool"* ]] && fail "$args names the path $tool"
done

[[ "$fails" == 0 ]] && echo "cli show citations: all passed"
exit $((fails > 0))
