// Search over all 39 built-in versions loaded on one thread: a query that
// matches nothing (a full scan), a rare word, a 40-byte phrase and a frequent
// word that stops at the 4,096-hit limit. Timed beside, in the same run, the
// plain verse-by-verse search of the tests and a memchr pass over the same
// bytes; then the scanner's paths alone, and one thread per core, each with
// its own versions loaded.
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "catalogue.h"
#include "context.h"
#include "record.h"
#include "scan.h"
#include "../tests/search_reference.h"
#include "messages.h"

namespace {

const char *const kQueries[] = {
    "qwertyuiop zxcv",                           // matches nothing
    "Melchizedek",                               // a rare word
    "For God so loved the world, that he gave",  // a 40-byte phrase
    "the",                                       // reaches the hit limit
};
const char *const kQueryNames[] = {"no_match", "rare_word", "phrase40", "frequent_limit"};

// Loads every built-in version on the calling thread (once per thread) and
// returns the number of text bytes a full scan reads, or 0 on failure.
size_t load_all(benchmark::State &state) {
  for (int i = 0; i < ORVO_BIBLE_VERSION_COUNT; i++) {
    if (bible_load(ORVO_BIBLE_VERSIONS[i].id) != 0) {
      state.SkipWithError(bible_last_error());
      return 0;
    }
  }
  size_t bytes = 0;
  for (int i = 0; i < ORVO_LOADED_COUNT; i++)
    bytes += ORVO_LOADED[i].verse_offsets[ORVO_LOADED[i].verse_count];
  return bytes;
}

// Text bytes per second, in units of 10^9 bytes.
void set_rate(benchmark::State &state, size_t bytes) {
  state.counters["GB/s"] = benchmark::Counter((double)state.iterations() * (double)bytes,
                                              benchmark::Counter::kIsRate,
                                              benchmark::Counter::OneK::kIs1000);
}

void report(benchmark::State &state, size_t bytes, int query, long hits) {
  state.SetLabel(kQueryNames[query]);
  if (query != 3) set_rate(state, bytes);
  state.counters["hits"] = (double)hits;
}

void BM_Search(benchmark::State &state) {
  const size_t bytes = load_all(state);
  if (!bytes) return;
  const int query = (int)state.range(0);
  int rc = 0;
  for (auto _ : state) {
    rc = bible_search(kQueries[query]);
    benchmark::DoNotOptimize(rc);
  }
  if (query == 3 && (bible_search_count() != ORVO_MAX_HITS ||
                     strcmp(bible_last_error(), ORVO_MSG_SEARCH_HIT_LIMIT) != 0))
    state.SkipWithError("the frequent word did not reach the hit limit");
  report(state, bytes, query, bible_search_count());
}

void BM_ReferenceSearch(benchmark::State &state) {
  const size_t bytes = load_all(state);
  if (!bytes) return;
  const int query = (int)state.range(0);
  size_t hits = 0;
  for (auto _ : state) {
    search_reference::Result r = search_reference::search(kQueries[query]);
    hits = r.hits.size();
    benchmark::DoNotOptimize(hits);
  }
  report(state, bytes, query, (long)hits);
}

// The floor: one memchr pass over every text block for a byte none holds.
void BM_Memchr(benchmark::State &state) {
  const size_t bytes = load_all(state);
  if (!bytes) return;
  for (auto _ : state) {
    for (int i = 0; i < ORVO_LOADED_COUNT; i++) {
      const LoadedVersion &v = ORVO_LOADED[i];
      const void *p = memchr(v.text, 0x01, v.verse_offsets[v.verse_count]);
      benchmark::DoNotOptimize(p);
    }
  }
  set_rate(state, bytes);
}

// The scanner alone over every block, no-match query, per path.
void BM_ScanPath(benchmark::State &state) {
  const int path = (int)state.range(0);
  if (!orvo_scan_path_available(path)) {
    state.SkipWithError("path not available");
    return;
  }
  const size_t bytes = load_all(state);
  if (!bytes) return;
  const char *q = kQueries[0];
  const size_t n = strlen(q);
  for (auto _ : state) {
    for (int i = 0; i < ORVO_LOADED_COUNT; i++) {
      const LoadedVersion &v = ORVO_LOADED[i];
      size_t m = orvo_scan_find(path, v.text, 0, v.verse_offsets[v.verse_count],
                                reinterpret_cast<const unsigned char *>(q), n);
      benchmark::DoNotOptimize(m);
    }
  }
  state.SetLabel(path == ORVO_SCAN_AVX2 ? "avx2" : path == ORVO_SCAN_SSE2 ? "sse2" : "portable");
  set_rate(state, bytes);
}

// The no-match scan of kjv alone (4.3 MB, inside the last-level cache): the
// scanner, the plain verse-by-verse compare and memchr over the same bytes.
void BM_OneVersionInCache(benchmark::State &state) {
  if (!load_all(state)) return;
  const LoadedVersion &v = ORVO_LOADED[0];
  const size_t bytes = v.verse_offsets[v.verse_count];
  const int how = (int)state.range(0);
  const unsigned char *q = reinterpret_cast<const unsigned char *>(kQueries[0]);
  const size_t n = strlen(kQueries[0]);
  const int path = orvo_scan_best_path();
  for (auto _ : state) {
    if (how == 0) {
      size_t m = orvo_scan_find(path, v.text, 0, bytes, q, n);
      benchmark::DoNotOptimize(m);
    } else if (how == 1) {
      for (int k = 0; k < v.verse_count; k++) {
        long L = (long)v.verse_offsets[k + 1] - (long)v.verse_offsets[k] - 1;
        long m = search_reference::first_match(v.text + v.verse_offsets[k], L, q, (long)n);
        benchmark::DoNotOptimize(m);
      }
    } else {
      const void *m = memchr(v.text, 0x01, bytes);
      benchmark::DoNotOptimize(m);
    }
  }
  state.SetLabel(how == 0 ? "scanner" : how == 1 ? "reference" : "memchr");
  set_rate(state, bytes);
}

// One thread per core, each with its own 39 versions: the no-match scan.
// Fixed iterations, since every run starts threads that load anew.
void BM_SearchThreads(benchmark::State &state) {
  const size_t bytes = load_all(state);
  if (!bytes) return;
  for (auto _ : state) {
    int rc = bible_search(kQueries[0]);
    benchmark::DoNotOptimize(rc);
  }
  set_rate(state, bytes);
}

void thread_counts(benchmark::internal::Benchmark *b) {
  const int cores = (int)std::thread::hardware_concurrency();
  for (int t = 1; t < cores; t *= 2) b->Threads(t);
  if (cores > 0) b->Threads(cores);
}

// The worst case of the scanner's filter: a 64 MiB import of 16,384 lines of
// 4,095 "a" searched for 200 "a", a "b" and 54 "a", where every position
// passes a first-and-last-byte filter. Reported beside a query that matches
// nothing over the same bytes, timed in the same run (vs_no_match).
const std::string &adversarial_file() {
  static const std::string path = [] {
    std::string p = "/tmp/orvo_bench_adversarial.txt";
    FILE *f = fopen(p.c_str(), "wb");
    std::string line(4095, 'a');
    line.push_back('\n');
    for (int i = 0; f && i < 16384; i++) fwrite(line.data(), 1, line.size(), f);
    if (f) fclose(f);
    return p;
  }();
  return path;
}

double seconds_of(const char *query) {
  auto t0 = std::chrono::steady_clock::now();
  benchmark::DoNotOptimize(bible_search(query));
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_AdversarialSearch(benchmark::State &state) {
  static thread_local bool imported = false;
  if (!imported && bible_import_file(adversarial_file().c_str()) != 0) {
    state.SkipWithError(bible_last_error());
    return;
  }
  imported = true;
  const std::string adversarial = std::string(200, 'a') + "b" + std::string(54, 'a');
  const std::string no_match(255, 'z');
  const std::string &query = state.range(0) ? no_match : adversarial;
  double no_match_best = 1e9;
  for (int i = 0; i < 5; i++) no_match_best = std::min(no_match_best, seconds_of(no_match.c_str()));
  double total = 0;
  for (auto _ : state) total += seconds_of(query.c_str());
  state.SetLabel(state.range(0) ? "no_match" : "adversarial");
  set_rate(state, (size_t)16384 * 4096);
  state.counters["vs_no_match"] = total / (double)state.iterations() / no_match_best;
}

}  // namespace

BENCHMARK(BM_AdversarialSearch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Search)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReferenceSearch)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memchr)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanPath)
    ->Arg(ORVO_SCAN_PORTABLE)
    ->Arg(ORVO_SCAN_SSE2)
    ->Arg(ORVO_SCAN_AVX2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneVersionInCache)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchThreads)
    ->Apply(thread_counts)
    ->UseRealTime()
    ->Iterations(40)
    ->Unit(benchmark::kMillisecond);
