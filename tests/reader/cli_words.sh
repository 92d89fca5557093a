#!/usr/bin/env bash
# orvo-bible words and strongs: the interlinear table under a verse, its
# JSON, dictionary entries, word studies and the exit statuses.
#   cli_words.sh TOOL TEXTS_DIR WORDS_DIR
set -u
tool="$1"
texts="$2"
words="$3"
# shellcheck source=cli_lib.sh
. "$(dirname "$0")/cli_lib.sh"

# The table: the verse, its text, then one word a line.
run words "John 3:16"
[[ "$rc" == 0 ]] || fail "words John 3:16: $rc $err"
[[ "$(sed -n 2p <<<"$out")" == "$(text kjv 43 3 16)" ]] || fail "words: text line: $out"
grep -Eq '^ +3  ηγαπησεν +G25 +ἀγαπ[^ ]+ +agapáō +I love +verb, aorist active indicative, 3rd person singular$' \
  <<<"$out" || fail "words: the row of ηγαπησεν: $out"
grep -q '^Source: .*Open Scriptures Hebrew Bible' <<<"$out" || fail "words: no source line"

# Hebrew, with each word of the data in order.
run words --version wlc "Gen 1:1"
want="$(zcat "$words/hebrew_oshb.tsv.gz" | awk -F'\t' '$1 == 1 && $2 == 1 && $3 == 1 { print $5 }')"
got="$(grep -E '^ +[0-9]+  ' <<<"$out" | awk '{ print $2 }')"
[[ "$rc" == 0 && "$got" == "$want" ]] || fail "words wlc Gen 1:1: $got"

# JSON as the reader writes it, Cyrillic text beside Greek words.
run words --json --version synodal "Ин 3:16"
[[ "$rc" == 0 ]] || fail "words --json synodal: $rc $err"
python3 -c '
import json, sys
d = json.loads(sys.argv[1])
v = d["verses"][0]
assert v["text"] == sys.argv[2], v["text"]
w = v["data"][0]["words"][2]
assert (w["surface"], w["strongs"], w["morph"]) == ("ηγαπησεν", ["G25"], "V-AAI-3S"), w
assert "attribution" in d["source"]
' "$out" "$(text synodal 43 3 16)" || fail "words --json synodal: $out"

# A verse where text and data differ says so.
run words --version wlc "Gen 14:17"
grep -q '(differs)' <<<"$out" || fail "words Gen 14:17: not marked: $out"
grep -q '^  note: ' <<<"$out" || fail "words Gen 14:17: no note: $out"

# Dictionary and word study.
run strongs H430
[[ "$rc" == 0 && "$(head -1 <<<"$out")" == "H430  אֱלֹהִים  ʼĕlôhîym  el-o-heem'" ]] || fail "strongs H430: $out"
run strongs αγαπαω
[[ "$rc" == 0 && "$out" == "G25  "* ]] || fail "strongs αγαπαω: $out"
n="$(zcat "$words/greek_tr1894.tsv.gz" | awk -F'\t' '$6 == "G2316" { print $1, $2, $3 }' | sort -u | wc -l)"
run strongs --study G2316 --limit 1
[[ "$rc" == 0 && "$(head -1 <<<"$out")" == "G2316 in TR1894: $n verses, "* ]] || fail "strongs --study G2316 ($n): $out"

# Exit statuses: 1 not found, 2 bad input.
run strongs H9999
[[ "$rc" == 1 ]] || fail "strongs H9999: $rc"
run words --version kjv,lsg "John 3:16"
[[ "$rc" == 2 && "$err" == *"one version only"* ]] || fail "words two versions: $rc $err"
run strongs --study G25 --edition OSHB
[[ "$rc" == 2 ]] || fail "strongs --study G25 --edition OSHB: $rc"

if ((fails)); then
  echo "$fails failure(s)"
  exit 1
fi
echo "cli_words: all passed"
