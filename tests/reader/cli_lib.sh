# What the tool's shell tests share; sourced, after the test has set
# `texts` (the folder of the source texts) where it reads verses.

export LC_ALL=C.UTF-8
fails=0

fail() { echo "FAIL: $*"; fails=$((fails + 1)); }

# text VERSION BOOK CHAPTER VERSE: the verse as the version's data has it.
text() {
  zcat "$texts/$1.tsv.gz" | awk -F'\t' -v b="$2" -v c="$3" -v v="$4" \
    '$1 == b && $2 == c && $3 == v { print $4; exit }'
}

# run ARGS...: runs the tool ($tool) and sets out, err and rc.
run() {
  local e
  e="$(mktemp)"
  out="$("$tool" "$@" 2>"$e")"
  rc=$?
  err="$(cat "$e")"
  rm -f "$e"
}
