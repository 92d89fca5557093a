# shellcheck shell=bash
# Sourced by the server benchmarks: wrk installed when missing (through
# bench_install), its thread count for this machine, and wrk_measure.
# shellcheck source=SCRIPTDIR/install.sh
. "$(dirname "${BASH_SOURCE[0]}")/install.sh"
command -v wrk >/dev/null || bench_install wrk
cores=$(nproc)
wrk_threads=$((cores >= 8 ? cores / 4 : 2))

# wrk prints 123.00us, 1.23ms or 1.02s: in milliseconds.
ms() { awk -v v="$1" 'BEGIN { n=v+0; if (v ~ /us$/) n/=1000; else if (v ~ /ms$/) n=n; else if (v ~ /s$/) n*=1000; printf "%.3f", n }'; }

# wrk_measure NAME CONNECTIONS WRK_ARGS... -> "rps p50_ms p99_ms" over
# SECS seconds; errors and non-2xx answers are named on stderr.
wrk_measure() {
  local name=$1 conns=$2 res
  shift 2
  res=$(wrk -t "$wrk_threads" -c "$conns" -d "${SECS}s" --latency "$@")
  local rps p50 p99 errors
  rps=$(awk '/Requests\/sec/ {print $2}' <<<"$res")
  p50=$(awk '$1=="50%" {print $2}' <<<"$res")
  p99=$(awk '$1=="99%" {print $2}' <<<"$res")
  errors=$(awk '/Non-2xx|Socket errors/' <<<"$res")
  [ -n "$errors" ] && echo "  ($name: $errors)" >&2
  echo "$rps $(ms "$p50") $(ms "$p99")"
}
