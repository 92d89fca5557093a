#!/usr/bin/env bash
# orvo-bible search and import: output in several scripts, highlighting, the
# plain search of --exact, the limit notes and exit statuses.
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
# The reader's search, case-insensitive in every script by default.
check one-hit 0 $'John 11:35 (kjv): Jesus wept.\n1 hit' -- search '"Jesus wept"' kjv
check whole-verse 0 "John 3:16 (kjv): For God so loved the world, that he gave his only begotten Son" -- search "so loved the world, that he" kjv
check none 1 "0 hits" -- search "xyzzyq" kjv
check unknown-version 2 'orvo-bible: unknown version "nosuch"' -- search "God" nosuch
check unknown-book 2 'orvo-bible: unknown book "John 1"' -- search "God" --versions kjv --books "John 1"
check greek 0 $'Ιωάννης 1:1 (byz): εν αρχη ην ο λογος και ο λογος ην προς τον θεον και θεος ην ο λογος\n15 hits (the first 1 shown; --limit shows more)' -- search ΛΟΓΟΣ --versions byz --books John --limit 1
check hebrew 0 "בראשית 1:1 (wlc): בְּרֵאשִׁ֖ית בָּרָ֣א אֱלֹהִ֑ים" -- search בראשית --versions wlc --limit 1
check cyrillic 0 $'От Иоанна 3:16 (synodal): Ибо так возлюбил Бог мир, что отдал Сына Своего Единородного' -- search "ВОЗЛЮБИЛ БОГ" --versions synodal
check chinese 0 $'約翰福音 3:16 (cuv): 「 神愛世人，甚至將他的獨生子賜給他們' -- search 神愛世人 --versions cuv
check french 0 $'Jean 3:16 (lsg): Car Dieu a tant aimé le monde' -- search "DIEU A TANT AIME" --marks --versions lsg
check french-english-names 0 $'John 3:16 (lsg): Car Dieu a tant aimé le monde' -- search "DIEU A TANT AIME" --marks --versions lsg --english-names
check vietnamese 0 "Sáng thế ký 1:1 (vi_vietnamese): Ban đầu Đức Chúa Trời dựng nên trời đất." -- search "đức chúa trời" --versions vi_vietnamese --books Gen --limit 1
# Case and marks are ignored by default, and so are the strokes of the
# letters readers type without them; --case keeps the marks and says what
# ignoring them would find, as --exact does.
check vietnamese-typed-plain 0 "Sáng thế ký 1:1 (vi_vietnamese): Ban đầu Đức Chúa Trời dựng nên trời đất." -- search "Duc Chua Troi" --versions vi_vietnamese --books Gen --limit 1
check greek-accents-default 0 "Ιωάννης 1:1 (ubsgreek)" -- search "λογος" --versions ubsgreek --books John --limit 1
check greek-case-suggests 1 "verses match with letter case and marks ignored (without --case)" -- search "ο λογος" --case --versions ubsgreek
check exact-suggests 1 "1 verse matches with letter case and marks ignored (without --exact)" -- search "Dieu a tant aime" --exact --versions lsg
check all-words 0 $'1 Corinthians 13:13 (kjv): And now abideth faith, hope, charity, these three; but the greatest of these is charity.\n1 hit' -- search "hope faith" --all-words --whole-words --versions kjv --books "1 Cor"
check ranges 0 $'Matthew 1:1 (kjv)' -- search "jesus" --versions kjv --books "ot, Matthew-John" --limit 1
check import-only 0 "Genesis 1:2 ($tmp/mine.txt): And the Word was with God"$'\n2 hits' -- search --import "$tmp/mine.txt" "the word"
check import-beside 0 "John 1:1 (kjv)" -- search --import "$tmp/mine.txt" "the word was with god" kjv
check import-missing 2 "none.txt: cannot open file" -- search --import "$tmp/none.txt" "word"
check json 0 '{"query":"\"Jesus wept\"","versions":["kjv"],"books":null,"flags":["case","marks","whole_words","query"],"order":"canonical","offset":0,"limit":1000,"total":1,"by_version":[{"version":"kjv","total":1}],"by_book":[{"book":"John","book_number":43,"total":1}],"hits":[{"version":"kjv","ref":"John 11:35","kjv_ref":"John 11:35","local_ref":"John 11:35","book":"John","book_number":43,"chapter":11,"verse":35,"text":"Jesus wept.","match":[0,10],"matches":[[0,10]]}]}' -- search --json '"Jesus wept"' kjv
check json-greek 0 '"text":"εν αρχη ην ο λογος και ο λογος ην προς τον θεον και θεος ην ο λογος","match":[22,32],"matches":[[22,32],[43,53],[108,118]]}' -- search --json ΛΟΓΟΣ --versions byz --books John --limit 1
# --exact keeps the library's plain search and its excerpts.
check exact 0 $'John 11:35 (kjv): Jesus wept.\n1 hit' -- search --exact "Jesus wept" kjv
check exact-case 1 "0 hits" -- search --exact "ΛΟΓΟΣ" byz
check exact-too-short 2 "orvo-bible: query too short" -- search --exact "a" kjv
check exact-limit 0 "stopped at the limit of 4096 hits" -- search --exact "the" kjv
check exact-json 0 '{"query":"Jesus wept","count":1,"limited":false,"hits":[{"ref":"John 11:35","version":"kjv","text":"Jesus wept.","snippet":"Jesus wept."}]}' -- search --exact --json "Jesus wept" kjv
# The query language: every script, operators, paging, relevance, groups.
check lang-greek 0 $'Ιωάννης 1:1 (byz): εν αρχη ην ο λογος' -- search '"ο λογος" NEAR/3 θεον' --versions byz --books John --limit 1
check lang-hebrew 0 $'בראשית 1:1 (wlc): בְּרֵאשִׁ֖ית בָּרָ֣א' -- search 'בראשית -ירמיהו' --versions wlc --limit 1
check lang-cyrillic 0 $'От Иоанна 3:16 (synodal): Ибо так возлюбил Бог мир' -- search 'возлюб* NEAR/1 бог' --versions synodal --books John
check lang-french 0 $'Jean 8:42 (lsg): Jésus leur dit: Si Dieu était votre Père, vous m\'aimeriez' -- search 'Dieu -monde aim*' --versions lsg --books John --limit 1
check lang-by-book 0 $'John: 3\n3 hits' -- search 'Dieu -monde aim*' --versions lsg --books John --by-book --limit 1
check lang-group 0 $'John 3:16\n  約翰福音 3:16 (cuv): 「 神愛世人' -- search '神愛世人 OR "loved the world"' cuv kjv --group --limit 1
check lang-group-rows 0 $'John 3:16\n  約翰福音 3:16 (cuv): 「 神愛世人，甚至將他的獨生子賜給他們，叫一切信他的，不致滅亡，反得永生。\n  John 3:16 (kjv): For God so loved' -- search '神愛世人 OR "loved the world"' cuv kjv --group --limit 1
check lang-offset 0 $'ירמיהו 26:1 (wlc): בְּרֵאשִׁ֗ית' -- search 'בראשית' wlc --offset 1 --limit 1
check lang-relevance 0 $'John 13:34 (kjv): A new commandment I give unto you, That ye love one another' -- search '"love one another" OR (love one another)' kjv --order relevance --limit 1
check lang-parts 0 "1 John 4:7 (kjv): Beloved, let us love" -- search 'belov lov' kjv --parts --books "1 John"
check lang-whole 1 "0 hits" -- search 'belov' kjv
check lang-phrase 0 $'John 11:35 (kjv): Jesus wept.\n1 hit' -- search 'Jesus wept' kjv --phrase
check lang-malformed 2 'orvo-bible: unclosed ( at position 1 of "(faith"' -- search '(faith' kjv
check lang-unknown-field 2 'unknown field "nosuch" at position 7' -- search 'faith nosuch:x' kjv
check lang-limit 2 'more than 1000 terms' -- search "$(printf 'a %.0s' {1..1001})" kjv
check exact-no-books 2 "--exact takes no --books" -- search --exact --books nt "God" kjv
check exact-and-marks 2 "--exact excludes --marks" -- search --exact --marks "God" kjv

# The match is highlighted on a terminal only, and never with NO_COLOR.
if command -v script > /dev/null; then
  tty_out="$(script -qec "$tool search ΛΟΓΟΣ --versions byz --books John --limit 1" /dev/null)"
  if [[ "$tty_out" != *$'ην ο \e[1;7mλογος\e[0m και ο \e[1;7mλογος\e[0m ην'* ]]; then
    echo "FAIL: highlight: ${tty_out:0:300}"
    fails=$((fails + 1))
  fi
  plain_out="$(NO_COLOR=1 script -qec "$tool search ΛΟΓΟΣ --versions byz --books John --limit 1" /dev/null)"
  if [[ "$plain_out" == *$'\e['* || "$plain_out" != *"ην ο λογος και"* ]]; then
    echo "FAIL: NO_COLOR: ${plain_out:0:300}"
    fails=$((fails + 1))
  fi
fi
check import-count 0 "2" -- import "$tmp/mine.txt"
check import-ref 0 "And the Word was with God" -- import "$tmp/mine.txt" "Genesis 1:2"
check import-not-in 1 "orvo-bible: book not in this version" -- import "$tmp/mine.txt" "Exodus 1:1"
[[ "$fails" == 0 ]] && echo "cli search/import: all passed"
exit $((fails > 0))
