#!/usr/bin/env bash
# orvo-bible show and books, read through the reader: output lines, labels,
# messages and exit statuses, in scripts of several languages.
set -u
tool="$1"
export LC_ALL=C.UTF-8
fails=0
tmp="$(mktemp -d "${TMPDIR:-/tmp}/orvo_cli_show.XXXXXX")"
trap 'rm -rf "$tmp"' EXIT

fail() { echo "FAIL: $*"; fails=$((fails + 1)); }

# expect STATUS EXPECTED-STDOUT STDERR-SUBSTRING -- ARGS...   (whole stdout)
expect() {
  local want_rc="$1" want_out="$2" want_err="$3"
  shift 4
  local out err rc
  out="$("$tool" "$@" 2>"$tmp/err")"
  rc=$?
  err="$(cat "$tmp/err")"
  if [[ "$rc" != "$want_rc" ]] || [[ "$out" != "$want_out" ]] ||
     [[ -n "$want_err" && "$err" != *"$want_err"* ]]; then
    fail "$* -> status $rc, stdout '$out', stderr '$err'"
  fi
}

# one version: a verse a line with its reference, named as the version's readers name it
expect 0 "John 3:16 For God so loved the world, that he gave his only begotten Son, that whosoever believeth in him should not perish, but have everlasting life." "" -- show kjv "John 3:16"
expect 0 "John 11:35 Jesus wept.
Romans 5:8 But God commendeth his love toward us, in that, while we were yet sinners, Christ died for us." "" -- show kjv "John 11:35; Rom 5:8"
expect 0 "Jude 1:5 I will therefore put you in remembrance, though ye once knew this, how that the Lord, having saved the people out of the land of Egypt, afterward destroyed them that believed not." "" -- show kjv "Jude 5"
expect 0 "בראשית 1:1 בְּרֵאשִׁ֖ית בָּרָ֣א אֱלֹהִ֑ים אֵ֥ת הַשָּׁמַ֖יִם וְאֵ֥ת הָאָֽרֶץ׃" "" -- show wlc "Gen 1:1"
expect 0 "Κατα Ιωαννην 1:1 Εν αρχη ητο ο Λογος, και ο Λογος ητο παρα τω Θεω, και Θεος ητο ο Λογος." "" -- show el_greek "Jn 1:1"
expect 0 "約翰福音 1:1 太初有道，道與 神同在，道就是 神。" "" -- show cuv "John 1:1"
expect 0 "Jean 3:16 Car Dieu a tant aimé le monde qu'il a donné son Fils unique, afin que quiconque croit en lui ne périsse point, mais qu'il ait la vie éternelle." "" -- show LSG "John 3:16"
# an empty verse is said, not left blank
expect 0 "Luke 17:36 (not in this version)" "" -- show web "Luke 17:36"

# several versions by number: each verse, then its text in each, labelled
expect 0 "Psalms 9:20
  kjv      Put them in fear, O LORD: that the nations may know themselves to be but men. Selah.
  synodal  Восстань, Господи, да не преобладает человек, да судятся народы пред лицем Твоим.
Psalms 9:21
  kjv      (not in this version)
  synodal  Наведи, Господи, страх на них; да знают народы, что человеки они." "" -- show --own-numbering --english-names kjv,synodal "Ps 9:20-21"
expect 0 "Luke 17:36
  kjv  Two men shall be in the field; the one shall be taken, and the other left.
  web  (not in this version)" "" -- show --english-names "kjv, web" "Luke 17:36"

# the reader's JSON as it is
out="$("$tool" show --json kjv,cuv "John 11:35")"
case "$out" in
  '{"passage":"John 11:35","versions":["kjv","cuv"],"verses":[{"ref":"John 11:35","book":"John","book_number":43,"chapter":11,"verse":35,"texts":["Jesus wept.","耶穌哭了。"]'*) ;;
  *) fail "show --json: $out" ;;
esac

# the header's examples read in the tool
for p in "John 3:16" "jn 3:16-18" "John 3:16–18" "John 3:16—18" "Gen 1:1,3" "Gen 1:1, 2:3" \
         "Gen 1:1-2:3" "Gen 1-3" "John 3:16; 4:2" "John 3; 5" "John 3:16; Rom 5:8" "Ps 23" \
         "Psalm 19:1" "Jude 5" "Jude 1" "Jude" "Mt 5:3-12" "Mk 1" "Lk 2" "Jn 1:1" "Ro 8:28" \
         "1 Cor 13" "1Co 13" "I Cor 13" "First Corinthians 13" "Phil 4:13" "Phlm 1:6" \
         "Deut 6:4" "Song 2:1" "Qoh 1:2" "Gen. 1:1" "jud 5" "jon 1"; do
  "$tool" show kjv "$p" >/dev/null 2>"$tmp/err" || fail "show kjv \"$p\": $(cat "$tmp/err")"
done

# refusals and nothing found
expect 2 "" 'unknown book "Jhx" at position 1' -- show kjv "Jhx 3:16"
expect 2 "" 'open range "119:175-" at position 4' -- show kjv "Ps 119:175-"
expect 2 "" 'reversed range "3:18-16" at position 6' -- show kjv "John 3:18-16"
expect 2 "" 'unknown version "nosuch"' -- show nosuch "John 3:16"
expect 1 "" '"John 99" is not in kjv' -- show kjv "John 99"
expect 2 "" "" -- show kjv

# what xref prints feeds show unchanged: piped, as one argument, as arguments
# (a range with its en dash, and a range across books, among them)
refs="$("$tool" xref --limit 3 "John 3:16"; "$tool" xref --limit 1 "Isa 44:28")"
[[ "$(echo "$refs" | wc -l)" == 4 ]] || fail "xref list: $refs"
want="$("$tool" show kjv "$(echo "$refs" | paste -sd ';')")"
[[ "$(echo "$want" | wc -l)" == 9 ]] || fail "xref refs read by show: $want"
[[ "$(echo "$refs" | "$tool" show kjv -)" == "$want" ]] || fail "xref | show kjv -"
[[ "$("$tool" show kjv "$refs")" == "$want" ]] || fail "show kjv \"\$(xref)\""
[[ "$(echo "$refs" | xargs -d '\n' "$tool" show kjv)" == "$want" ]] || fail "xref | xargs show"
n="$("$tool" xref "John 3:16" | "$tool" show kjv,lsg - | grep -c '^  lsg ')"
m="$("$tool" xref "John 3:16" | "$tool" show kjv - | wc -l)"
[[ "$n" == "$m" && "$n" -gt 23 ]] || fail "xref John 3:16 | show kjv,lsg: $n lsg lines, $m verses"

# books: one line per book; counts; local names aligned by display width
first="$("$tool" books kjv | head -1)"
[[ "$first" =~ ^\ 1\ \ Genesis\ +50\ chapters\ +1533\ verses$ ]] || fail "books kjv: '$first'"
[[ "$("$tool" books kjv | wc -l)" == 80 ]] || fail "books kjv: not 80 lines"
"$tool" books lsg | grep -q "Genèse" || fail "books lsg: no Genèse"
cols="$("$tool" books lsg | while IFS= read -r line; do pre="${line%%chapter*}"; echo "${#pre}"; done | sort -u | wc -l)"
[[ "$cols" == 1 ]] || fail "books lsg: the chapter column is not aligned"
"$tool" books --json synodal | grep -q '^{"version":"synodal","books":\[{"book":"Genesis"' || fail "books --json synodal"
expect 2 "" 'unknown version "nosuch"' -- books nosuch

[[ "$fails" == 0 ]] && echo "cli show/books: all passed"
exit $((fails > 0))
