#!/usr/bin/env bash
# The search language beside SQLite FTS5 over the same verses, in one run:
# builds bench/search_fts5.cpp against the build's libraries and SQLite,
# builds the FTS5 database from the texts once (kept in the build folder),
# runs both and prints the ratios; then one fresh process of each answering
# one query over every version (`orvo-bible search` beside the `sqlite3`
# command on the database).
#
#   bash bench/search_fts5.sh [BUILD_DIR] [REPS]      (default: build, 20)
#
# Installs sqlite3 and libsqlite3-dev with apt when they are missing: SQLite
# is the benchmark's peer only, never linked into a library. A benchmark
# only: never run by CI or the tests.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:-$here/build}" && pwd)"
reps="${2:-20}"
texts="$here/../shared/texts"
[[ -x "$build/orvo-bible" ]] || { echo "search_fts5.sh: build first (make build)" >&2; exit 1; }

if ! command -v sqlite3 >/dev/null || ! pkg-config --exists sqlite3; then
  echo "installing sqlite3 libsqlite3-dev" >&2
  sudo=""
  [[ $(id -u) -eq 0 ]] || sudo=sudo
  $sudo apt-get install -y -qq --no-install-recommends sqlite3 libsqlite3-dev >/dev/null
fi

bin="$build/bench/search_fts5"
mkdir -p "$build/bench"
g++ -std=c++20 -O2 -o "$bin" "$here/bench/search_fts5.cpp" -I"$here/include" \
  $(pkg-config --cflags --libs sqlite3 yyjson zlib) \
  -L"$build" -L"$build/reader" -lorvo_bible_reader -lorvo_bible -pthread \
  -Wl,-rpath,"$build:$build/reader"

db="$build/bench/fts5.db"
"$bin" "$texts" "$db" "$reps"

ids=$("$build/orvo-bible" versions --json 2>/dev/null | python3 -c \
  'import json,sys; print(",".join(v["id"] for v in json.load(sys.stdin)))' || true)
echo
echo "fresh process, one query over every version (median of 5):"
time_of() {
  local best=()
  for _ in 1 2 3 4 5; do
    local s e
    s=$(date +%s%N)
    "$@" >/dev/null 2>&1 || true
    e=$(date +%s%N)
    best+=($(((e - s) / 1000)))
  done
  printf '%s\n' "${best[@]}" | sort -n | sed -n 3p
}
ours=$(time_of "$build/orvo-bible" search love --limit 20)
theirs=$(time_of sqlite3 "$db" "SELECT count(*) FROM v WHERE v MATCH 'love'; SELECT version, ref, text FROM v WHERE v MATCH 'love' ORDER BY rowid LIMIT 20;")
awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "orvo-bible search love: %.1f ms, sqlite3: %.1f ms: %.1fx (goal <= 1x)\n", a / 1000, b / 1000, a / b }'
echo "index on disk: FTS5 database $(du -m "$db" | cut -f1) MB (text and index)"
