// Benchmarks of the reader: see the passage benchmarks below.
#include <benchmark/benchmark.h>
