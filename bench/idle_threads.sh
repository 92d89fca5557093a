#!/usr/bin/env bash
# The cost of 1,000 idle threads in a host linked against the library, beside
# the same host without it, and of 1,000 threads that each made one call.
#   bench/idle_threads.sh BUILD_DIR
set -euo pipefail
b="${1:-build}/bench"
n=1000
without=$("$b/idle_threads_without" $n)
with=$("$b/idle_threads_with" $n)
called=$("$b/idle_threads_with" $n --call)
kib() { sed -E 's/^[0-9]+ threads: ([0-9-]+) KiB.*/\1/' <<<"$1"; }
echo "without the library:   $without"
echo "linked, never called:  $with"
echo "linked, one call each: $called"
awk -v a="$(kib "$with")" -v b="$(kib "$without")" \
  'BEGIN { printf "idle threads, linked / not linked: %.2f (goal <= 2)\n", a / b }'
