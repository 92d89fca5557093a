#!/usr/bin/env bash
# Throughput and latency of `orvo-bible serve`, measured with wrk against the
# same server's /healthz (the HTTP layer alone, the ceiling):
#   the passage endpoint and a Unicode search, at 64 and 256 connections,
#   the server on all cores. Goal: passage >= 0.7 x /healthz requests per
#   second and p99 <= 5 ms at 64 connections.
# Then the server's resident memory before and after a million mixed requests.
#
# usage: bench/serve.sh [ORVO_BIBLE_BINARY] [SECONDS]   (default build/orvo-bible, 10)
set -euo pipefail
cd "$(dirname "$0")/.."
BIN="${1:-build/orvo-bible}"
SECS="${2:-10}"

# shellcheck source=SCRIPTDIR/wrk.sh
. bench/wrk.sh
[ -x "$BIN" ] || { echo "serve.sh: $BIN not found; run make build first" >&2; exit 2; }

out=$(mktemp); err=$(mktemp)
"$BIN" serve --port 0 --preload kjv,byz,synodal >"$out" 2>"$err" &
pid=$!
trap 'kill -TERM $pid 2>/dev/null; wait $pid 2>/dev/null; rm -f "$out" "$err"' EXIT
for _ in $(seq 100); do grep -q listening "$out" && break; sleep 0.1; done
port=$(sed -n 's|.*http://127.0.0.1:\([0-9]*\)/.*|\1|p' "$out")
[ -n "$port" ] || { echo "serve.sh: server did not start: $(cat "$err")" >&2; exit 1; }
base="http://127.0.0.1:$port"
echo "server: $(cat "$out" | sed 's/^orvo-bible serve: //'), wrk: $wrk_threads threads, ${SECS}s a run, $cores cores shared"

passage="/v1/passage?ref=John+3:16&versions=kjv"
search="/v1/search?q=%CE%BB%CF%8C%CE%B3%CE%BF%CF%82&versions=byz&limit=20"   # λόγος
curl -sf "$base$search" >/dev/null || search=""

# run NAME PATH CONNECTIONS -> "rps p50_ms p99_ms"
run() { wrk_measure "$1" "$3" "$base$2"; }

printf "\n%-10s %5s %12s %9s %9s %9s\n" endpoint conns req/s p50_ms p99_ms x_healthz
for c in 64 256; do
  read -r h_rps h50 h99 <<<"$(run healthz /healthz $c)"
  printf "%-10s %5d %12.0f %9s %9s %9s\n" healthz $c "$h_rps" "$h50" "$h99" "1.00"
  read -r p_rps p50 p99 <<<"$(run passage "$passage" $c)"
  ratio=$(awk -v a="$p_rps" -v b="$h_rps" 'BEGIN { printf "%.2f", a / b }')
  printf "%-10s %5d %12.0f %9s %9s %9s\n" passage $c "$p_rps" "$p50" "$p99" "$ratio"
  if [ $c -eq 64 ]; then goal_ratio=$ratio; goal_p99=$p99; fi
  if [ -n "$search" ]; then
    read -r s_rps s50 s99 <<<"$(run search "$search" $c)"
    printf "%-10s %5d %12.0f %9s %9s %9s\n" search $c "$s_rps" "$s50" "$s99" \
      "$(awk -v a="$s_rps" -v b="$h_rps" 'BEGIN { printf "%.2f", a / b }')"
  else
    printf "%-10s %5d %12s\n" search $c "(not built)"
  fi
done
verdict=$(awk -v r="$goal_ratio" -v p="$goal_p99" 'BEGIN { print (r >= 0.7 && p <= 5) ? "met" : "MISSED" }')
echo "goal at 64 connections: passage ${goal_ratio} x healthz (>= 0.7), p99 ${goal_p99} ms (<= 5): $verdict"

# Resident memory over a million requests of a mix of endpoints and errors.
rss() { awk '/VmRSS/ {print $2}' "/proc/$pid/status"; }
mix=$(mktemp --suffix=.lua)
cat >"$mix" <<'LUA'
local paths = {
  "/v1/passage?ref=John+3:16-18&versions=kjv,synodal",
  "/v1/passage?ref=Ps+23&versions=kjv",
  "/v1/books/byz",
  "/v1/search?q=%CE%BB%CF%8C%CE%B3%CE%BF%CF%82&versions=byz&limit=5",
  "/v1/xref?ref=John+3:16&versions=kjv",
  "/v1/versions",
  "/v1/passage?ref=Nowhere+1:1",
  "/v1/xref?ref=%ZZ",
  "/healthz",
}
local i = 0
request = function()
  i = i + 1
  return wrk.format("GET", paths[(i % #paths) + 1])
end
LUA
wrk -t "$wrk_threads" -c 64 -d 3s -s "$mix" "$base/" >/dev/null   # every thread warm
before=$(rss)
total=0; rounds=0
while [ "$total" -lt 1000000 ]; do
  n=$(wrk -t "$wrk_threads" -c 64 -d "${SECS}s" -s "$mix" "$base/" | awk '/requests in/ {print $1}')
  total=$((total + n)); rounds=$((rounds + 1))
  echo "  after $total requests: RSS $(rss) KiB"
done
after=$(rss)
rm -f "$mix"
echo "RSS over $total mixed requests: $before KiB after warm-up -> $after KiB ($(( (after - before) )) KiB change)"
