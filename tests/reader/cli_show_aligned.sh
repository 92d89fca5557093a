#!/usr/bin/env bash
# orvo-bible show with several versions, aligned by meaning: the places where
# numberings differ, side by side, and --own-numbering by number.
set -u
tool="$1"
export LC_ALL=C.UTF-8
fails=0

fail() { echo "FAIL: $*"; fails=$((fails + 1)); }

# place PASSAGE VERSIONS ROW LINE...: the output holds the row's reference
# line and then, in order, each line given (a version's label, its own
# reference where it differs, the start of its text).
place() {
  local passage="$1" versions="$2" row="$3"
  shift 3
  local out
  out="$("$tool" show --english-names "$versions" "$passage" 2>&1)" || { fail "show $versions '$passage': $out"; return; }
  local rest="${out#*$'\n'}"
  [[ "${out%%$'\n'*}" == "$row" ]] || fail "show $versions '$passage': first line '${out%%$'\n'*}', not '$row'"
  for want in "$@"; do
    local line="${rest%%$'\n'*}"
    [[ "$line" == "$want"* ]] || fail "show $versions '$passage': '$line' does not start '$want'"
    rest="${rest#*$'\n'}"
  done
}

place "Ps 23:1" kjv,synodal "Psalms 23:1" \
  "  kjv      The LORD is my shepherd" "  synodal  [Psalms 22:1] Господь - Пастырь мой"
place "Ps 10:1" kjv,vulgate "Psalms 10:1" \
  "  kjv      Why standest thou afar off" "  vulgate  [Psalms 9:22] Ut quid, Domine, recessisti longe"
place "Mal 4:1" kjv,wlc "Malachi 4:1" "  kjv  For, behold, the day cometh" "  wlc  [Malachi 3:19] "
place "Joel 2:28" kjv,wlc "Joel 2:28" "  kjv  And it shall come to pass afterward" "  wlc  [Joel 3:1] "
place "Rom 16:25" kjv,synodal "Romans 16:25" \
  "  kjv      Now to him that is of power" "  synodal  [Romans 14:24] Могущему же утвердить вас"
place "Ps 51:1" kjv,bhs "Psalms 51:1" "  kjv  Have mercy upon me, O God" "  bhs  [Psalms 51:3] "
place "Psalm 151 1:1" web,synodal "Psalm 151 1:1" \
  "  web      I was small among my brothers" "  synodal  [Psalms 151:1] Я был меньший между братьями"
place "Acts 19:41" kjv,ubsgreek "Acts 19:41" \
  "  kjv       And when he had thus spoken" "  ubsgreek  [Acts 19:40] καὶ γὰρ κινδυνεύομεν"
place "Job 38:39" kjv,martin "Job 38:39" \
  "  kjv     Wilt thou hunt the prey" "  martin  [Job 39:1] Chasses-tu pour le lion sa proie"
place "Rev 13:1" kjv,cuv "Revelation 13:1" \
  "  kjv  And I stood upon the sand" "  cuv  [Revelation 12:18, 13:1] 那時龍就站在海邊的沙上。 我又看見一個獸"
# a psalm title: a row of its own, before verse 1
place "Ps 3" kjv,wlc "Psalms 3 (title)" "  kjv  (not in this version)" "  wlc  [Psalms 3:1] מִזְמ֥וֹר לְדָוִ֑ד" \
  "Psalms 3:1" "  kjv  LORD, how are they increased" "  wlc  [Psalms 3:2] "

# one psalm in three languages: six rows, every column the same psalm
out="$("$tool" show --english-names kjv,synodal,wlc "Ps 23")"
[[ "$(grep -c '^Psalms 23:' <<<"$out")" == 6 ]] || fail "Ps 23 in three versions: $(grep '^Psalms' <<<"$out" | tr '\n' ' ')"
[[ "$(grep -c '^  synodal  \[Psalms 22:' <<<"$out")" == 6 ]] || fail "Ps 23: synodal not all from its Psalm 22"
grep -q '^  synodal  \[Psalms 22:4\] Если я пойду и долиною смертной тени' <<<"$out" || fail "Ps 23:4 synodal"
grep -q '^  kjv      Yea, though I walk through the valley' <<<"$out" || fail "Ps 23:4 kjv"
[[ "$(grep -c '^  wlc      \[' <<<"$out")" == 0 ]] || fail "Ps 23: wlc's own numbers shown though they agree"

# --own-numbering pairs by number: Psalm 23 of synodal is another psalm
out="$("$tool" show --own-numbering --english-names kjv,synodal "Ps 23:1")"
grep -q 'Пастырь' <<<"$out" && fail "--own-numbering: synodal Ps 23:1 is its Psalm 23, not kjv's"
grep -q '\[' <<<"$out" && fail "--own-numbering shows references in brackets: $out"

# one version reads by its own numbering as always
[[ "$("$tool" show --english-names synodal "Ps 22:1")" == "Psalms 22:1 Господь - Пастырь мой; я ни в чем не буду нуждаться:" ]] ||
  fail "show synodal Ps 22:1"

# JSON: the reader's aligned result as it is
out="$("$tool" show --json kjv,synodal "Ps 23:1")"
case "$out" in
  *'"texts":["The LORD is my shepherd; I shall not want.","Господь - Пастырь мой; я ни в чем не буду нуждаться:"],"refs":["Psalms 23:1","Psalms 22:1"]'*) ;;
  *) fail "show --json kjv,synodal: $out" ;;
esac

[[ "$fails" == 0 ]] && echo "cli show aligned: all passed"
exit $((fails > 0))
