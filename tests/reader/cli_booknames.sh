#!/usr/bin/env bash
# orvo-bible show with book names in the readers' own languages: what each
# reader types is understood, and each version's verses carry its own
# language's reference (--english-names keeps English).
set -u
tool="$1"
export LC_ALL=C.UTF-8
fails=0
tmp="$(mktemp -d "${TMPDIR:-/tmp}/orvo_cli_names.XXXXXX")"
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

# a reader of each language types the book as they name it
expect 0 "1. Mose 1:1 Am Anfang schuf Gott Himmel und Erde." "" -- show luther "1. Mose 1:1"
expect 0 "От Иоанна 3:16 Ибо так возлюбил Бог мир, что отдал Сына Своего Единородного, дабы всякий верующий в Него, не погиб, но имел жизнь вечную." "" -- show synodal "Ин 3:16"
expect 0 "約翰福音 3:16 「 神愛世人，甚至將他的獨生子賜給他們，叫一切信他的，不致滅亡，反得永生。" "" -- show cuv "約翰福音 3:16"
expect 0 "요한복음 3:16 하나님이 세상을 이처럼 사랑하사 독생자를 주셨으니 이는 저를 믿는 자마다 멸망치 않고 영생을 얻게 하려 하심이니라" "" -- show kr "요한복음 3:16"
expect 0 "Jean 3:16 Car Dieu a tant aimé le monde qu'il a donné son Fils unique, afin que quiconque croit en lui ne périsse point, mais qu'il ait la vie éternelle." "" -- show lsg "Jean 3:16"
expect 0 "يوحنا 3:16 لأَنَّهُ هَكَذَا أَحَبَّ اللَّهُ الْعَالَمَ حَتَّى بَذَلَ ابْنَهُ الْوَحِيدَ لِكَيْ لاَ يَهْلِكَ كُلُّ مَنْ يُؤْمِنُ بِهِ بَلْ تَكُونُ لَهُ الْحَيَاةُ الأَبَدِيَّةُ." "" -- show svd "يوحنا 3:16"
expect 0 "בראשית 1:1 בְּרֵאשִׁ֖ית בָּרָ֣א אֱלֹהִ֑ים אֵ֥ת הַשָּׁמַ֖יִם וְאֵ֥ת הָאָֽרֶץ׃" "" -- show wlc "בראשית 1:1"
expect 0 "Κατα Ιωαννην 1:1 Εν αρχη ητο ο Λογος, και ο Λογος ητο παρα τω Θεω, και Θεος ητο ο Λογος." "" -- show el_greek "Κατά Ιωάννην 1:1"

# --english-names keeps the English reference; English names are read anywhere
expect 0 "John 3:16 Car Dieu a tant aimé le monde qu'il a donné son Fils unique, afin que quiconque croit en lui ne périsse point, mais qu'il ait la vie éternelle." "" -- show --english-names lsg "Jean 3:16"
expect 0 "Genesis 1:1 Am Anfang schuf Gott Himmel und Erde." "" -- show luther "Gen 1:1" --english-names

# several versions: each labelled with its own language's reference, aligned
# by display width (CJK characters take two columns)
expect 0 "John 11:35
  kjv      John 11:35       Jesus wept.
  synodal  От Иоанна 11:35  Иисус прослезился.
  cuv      約翰福音 11:35   耶穌哭了。" "" -- show kjv,synodal,cuv "Jn 11:35"

# aligned by meaning: each version's own verse, named in its language
expect 0 "Psalms 23:1
  kjv      Psalms 23:1    The LORD is my shepherd; I shall not want.
  synodal  Псалтирь 22:1  Господь - Пастырь мой; я ни в чем не буду нуждаться:" "" -- show kjv,synodal "Ps 23:1"
out="$("$tool" show kjv,cuv "Rev 13:1" | sed -n 3p)"
[[ "$out" == "  cuv  啟示錄 12:18, 13:1  那時龍就站在海邊的沙上。"* ]] || fail "show kjv,cuv Rev 13:1: $out"

# a form shared by languages is read in the languages of the versions named
out="$("$tool" show ro_cornilescu "Jud 1:1")"
[[ "$out" == "Judecători 1:1 După moartea lui Iosua,"* ]] || fail "show ro_cornilescu Jud 1:1: $out"
out="$("$tool" show kjv "Jud 1:1")"
[[ "$out" == "Jude 1:1 Jude, the servant of Jesus Christ"* ]] || fail "show kjv Jud 1:1: $out"

# a form ambiguous in the reader's language is refused, naming the books
expect 2 "" 'ambiguous book "Jo" at position 1: Jonah, Job, Joshua or Joel' -- show lsg "Jo 1:1"

if [[ $fails -gt 0 ]]; then
  echo "$fails failure(s)"
  exit 1
fi
echo "cli_booknames: all passed"
