#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan + UBSan) and runs each one for
# a fixed time on a working copy of its seed corpus.
#   scripts/fuzz.sh [SECONDS_PER_TARGET] [TARGET...]
# FUZZ_BUILD names the build folder (default build-fuzz); FUZZ_NO_BUILD=1 skips
# the build, so several targets can run at once from one build:
#   scripts/fuzz.sh 0 && for t in ...; do FUZZ_NO_BUILD=1 scripts/fuzz.sh 600 $t & done
set -euo pipefail
cd "$(dirname "$0")/.."
secs="${1:-60}"; shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(fuzz_reference fuzz_search fuzz_import fuzz_decode fuzz_passage fuzz_query fuzz_words)
build="${FUZZ_BUILD:-build-fuzz}"
jobs=$(nproc)

if [ "${FUZZ_NO_BUILD:-0}" != 1 ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DORVO_BIBLE_SANITIZE=address,undefined -DORVO_BIBLE_FUZZ=ON -DORVO_BIBLE_WERROR=ON \
    -DORVO_BIBLE_TESTS=OFF -DORVO_BIBLE_BENCH=OFF >/dev/null
  cmake --build "$build" -j "$jobs" --target "${targets[@]}" fuzz_make_seeds
fi
[ "$secs" -gt 0 ] || exit 0

work="$build/corpus-run"
mkdir -p "$work"
status=0
for t in "${targets[@]}"; do
  dir="$work/$t"
  mkdir -p "$dir"
  cp -n fuzz/corpus/"$t"/* "$dir"/ 2>/dev/null || true
  [ "$t" = fuzz_decode ] && "$build/fuzz/fuzz_make_seeds" "$dir"
  case "$t" in
    fuzz_decode) maxlen=1200000 ;;
    fuzz_import) maxlen=65536 ;;
    *) maxlen=4096 ;;
  esac
  dict=()
  [ -f "fuzz/$t.dict" ] && dict=(-dict="fuzz/$t.dict")
  echo "::: $t for ${secs}s"
  if ! ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      "$build/fuzz/$t" "$dir" "${dict[@]}" -max_total_time="$secs" -rss_limit_mb=4096 -timeout=60 \
      -max_len="$maxlen" -print_final_stats=1 -artifact_prefix="$build/$t-" 2>"$build/$t.log"; then
    echo "$t: FAILED (see $build/$t.log)"; tail -40 "$build/$t.log"; status=1
  else
    grep -E "stat::number_of_executed_units|stat::peak_rss|cov:" "$build/$t.log" | tail -3
  fi
done
exit $status
