// Reference lookups per second: verse mode and chapter mode, on one thread
// and on many threads, each thread with its own loaded version.
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <string.h>

#include <string>
#include <thread>
#include <vector>

#include "books.h"
#include "context.h"
#include "record.h"

namespace {

// References spread over the whole current version: every 7th verse in
// verse mode, every chapter in chapter mode.
std::vector<std::string> make_refs(bool verses) {
  std::vector<std::string> refs;
  const LoadedVersion *v = orvo_current_version();
  if (!v) return refs;
  char buf[160];
  int c = 0;
  for (int s = 0; s < v->book_count; s++) {
    const char *name = orvo_book_name(v->book_numbers[s]);
    for (int ch = 1; ch <= v->chapters_per_book[s]; ch++, c++) {
      if (!verses) {
        snprintf(buf, sizeof buf, "%s %d", name, ch);
        refs.push_back(buf);
        continue;
      }
      uint32_t n = c < v->chapter_count ? v->chapter_verse_count[c] : 0;
      for (uint32_t vs = 1; vs <= n; vs += 7) {
        snprintf(buf, sizeof buf, "%s %d:%u", name, ch, vs);
        refs.push_back(buf);
      }
    }
  }
  return refs;
}

void run_lookups(benchmark::State &state, bool verses) {
  // Each benchmark thread loads its own copy; done before timing starts.
  if (bible_load("kjv") != 0) {
    state.SkipWithError(bible_last_error());
    return;
  }
  std::vector<std::string> refs = make_refs(verses);
  if (refs.empty()) {
    state.SkipWithError("no references");
    return;
  }
  size_t i = (size_t)state.thread_index() * 101 % refs.size();
  size_t bytes = 0;
  for (auto _ : state) {
    int rc = bible_lookup(refs[i].c_str());
    benchmark::DoNotOptimize(rc);
    bytes += strlen(orvo_text_last());
    if (++i == refs.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed((int64_t)bytes);
}

void BM_LookupVerse(benchmark::State &state) { run_lookups(state, true); }
void BM_LookupChapter(benchmark::State &state) { run_lookups(state, false); }

void thread_counts(benchmark::internal::Benchmark *b) {
  int hw = (int)std::thread::hardware_concurrency();
  if (hw < 1) hw = 1;
  for (int n = 1; n < hw; n *= 2) b->Threads(n);
  b->Threads(hw);
  b->UseRealTime();
}

}  // namespace

BENCHMARK(BM_LookupVerse)->Apply(thread_counts);
BENCHMARK(BM_LookupChapter)->Apply(thread_counts);
