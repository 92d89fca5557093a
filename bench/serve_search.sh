#!/usr/bin/env bash
# The server's /v1/search in the search language over 8 versions (5 scripts),
# measured with wrk beside the same server's /healthz (the HTTP layer alone,
# the ceiling) and /v1/passage in the same run, at 64 connections: a mix of
# single words in five scripts, a phrase, OR, NOT, a prefix and NEAR, each
# the total and the first 20 hits with their text. Goal: >= 20,000 req/s and
# p99 <= 10 ms.
#
# usage: bench/serve_search.sh [ORVO_BIBLE_BINARY] [SECONDS]   (default build/orvo-bible, 10)
#
# Installs wrk (Debian) when it is missing. A benchmark only: never run by CI
# or the tests.
set -euo pipefail
cd "$(dirname "$0")/.."
BIN="${1:-build/orvo-bible}"
SECS="${2:-10}"

# shellcheck source=SCRIPTDIR/wrk.sh
. bench/wrk.sh
[ -x "$BIN" ] || {
  echo "serve_search.sh: $BIN not found; run make build first" >&2
  exit 2
}

versions="kjv,lsg,luther,synodal,cuv,byz,wlc,vulgate"
out=$(mktemp)
err=$(mktemp)
mix=$(mktemp --suffix=.lua)
"$BIN" serve --port 0 --preload "$versions" >"$out" 2>"$err" &
pid=$!
trap 'kill -TERM $pid 2>/dev/null; wait $pid 2>/dev/null; rm -f "$out" "$err" "$mix"' EXIT
for _ in $(seq 100); do
  grep -q listening "$out" && break
  sleep 0.1
done
port=$(sed -n 's|.*http://127.0.0.1:\([0-9]*\)/.*|\1|p' "$out")
[ -n "$port" ] || {
  echo "serve_search.sh: server did not start: $(cat "$err")" >&2
  exit 1
}
base="http://127.0.0.1:$port"

# The queries, percent-encoded: faith, λογος, Иисус, אלהים, 神愛世人,
# "love one another", love OR charity, faith -works, lov*, faith NEAR/5 works.
queries=(
  "faith"
  "%CE%BB%CE%BF%CE%B3%CE%BF%CF%82"
  "%D0%98%D0%B8%D1%81%D1%83%D1%81"
  "%D7%90%D7%9C%D7%94%D7%99%D7%9D"
  "%E7%A5%9E%E6%84%9B%E4%B8%96%E4%BA%BA"
  "%22love+one+another%22"
  "love+OR+charity"
  "faith+-works"
  "lov*"
  "faith+NEAR%2F5+works"
)
{
  echo "local paths = {"
  for q in "${queries[@]}"; do echo "  \"/v1/search?q=$q&versions=$versions&limit=20\","; done
  echo "}"
  cat <<'LUA'
local i = 0
request = function()
  i = i + 1
  return wrk.format("GET", paths[(i % #paths) + 1])
end
LUA
} >"$mix"
# Every query once, so the indexes are built before the clock starts.
for q in "${queries[@]}"; do
  curl -sf "$base/v1/search?q=$q&versions=$versions&limit=20" >/dev/null || {
    echo "serve_search.sh: search failed for $q" >&2
    exit 1
  }
done
echo "server: $(sed 's/^orvo-bible serve: //' "$out"), wrk: $wrk_threads threads, ${SECS}s a run, $cores cores shared"

run() { wrk_measure "$@"; }

c=64
printf "\n%-22s %5s %10s %8s %8s %9s %9s\n" endpoint conns req/s p50_ms p99_ms x_healthz x_passage
read -r h_rps h50 h99 <<<"$(run healthz $c "$base/healthz")"
read -r p_rps p50 p99 <<<"$(run passage $c "$base/v1/passage?ref=John+3:16&versions=kjv")"
read -r s_rps s50 s99 <<<"$(run search $c -s "$mix" "$base/")"
row() { printf "%-22s %5d %10.0f %8s %8s %9s %9s\n" "$1" $c "$2" "$3" "$4" \
  "$(awk -v a="$2" -v b="$h_rps" 'BEGIN { printf "%.2f", a / b }')" \
  "$(awk -v a="$2" -v b="$p_rps" 'BEGIN { printf "%.2f", a / b }')"; }
row healthz "$h_rps" "$h50" "$h99"
row "passage (kjv)" "$p_rps" "$p50" "$p99"
row "search (8 versions)" "$s_rps" "$s50" "$s99"
verdict=$(awk -v r="$s_rps" -v p="$s99" 'BEGIN { print (r >= 20000 && p <= 10) ? "met" : "MISSED" }')
echo "goal at 64 connections: search ${s_rps} req/s (>= 20,000), p99 ${s99} ms (<= 10): $verdict"
