// Timing helpers shared by the benchmarks that time a call beside its floor
// in the same run, outside Google Benchmark's own loop.
#ifndef ORVO_BENCH_TIMING_H
#define ORVO_BENCH_TIMING_H

#include <chrono>

namespace bench_timing {

using Clock = std::chrono::steady_clock;

// Nanoseconds per call of f, over calls calls in a row.
template <class F>
double ns_per_call(F f, int calls) {
  auto t0 = Clock::now();
  for (int i = 0; i < calls; i++) f();
  return std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / calls;
}

}  // namespace bench_timing

#endif
