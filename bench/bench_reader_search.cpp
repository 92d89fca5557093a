// The reader's search over all 39 built-in versions, each figure beside its
// goal or its peer measured in the same run:
//   first      the first CASE|MARKS search of the process, every version read
//              and folded: goal <= 1.5 s
//   refused    a query whose every candidate is refused (whole words inside
//              long words; exact bytes differing in case only) over an
//              imported 16 MiB text, beside a query that matches nothing:
//              goal <= 3 x
//   unicode    a CASE|MARKS search after the first, beside the core's
//              bible_search of an ASCII query over the same versions: <= 2 x
//   all_words  three words with ALL_WORDS beside the one-word search: <= 3 x
//   memory     the folded copies beside the text they were folded from: <= 1.2 x
#include <benchmark/benchmark.h>

#include <string.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include <stdio.h>
#include <unistd.h>

#include "folded.h"
#include "orvo_bible.h"
#include "orvo_bible_reader.h"

namespace {

using Clock = std::chrono::steady_clock;

const unsigned kFold = ORVO_READER_CASE | ORVO_READER_MARKS;

// Every built-in id, separated by commas.
std::string all_ids() {
  std::string ids;
  const char *json = bible_versions_json();
  for (const char *p = strstr(json, "\"id\":\""); p; p = strstr(p, "\"id\":\"")) {
    p += 6;
    const char *e = strchr(p, '"');
    if (!ids.empty()) ids.push_back(',');
    ids.append(p, (size_t)(e - p));
    p = e;
  }
  return ids;
}

// Loads every built-in version on the calling thread.
bool load_all(benchmark::State &state, const std::string &ids) {
  size_t p = 0;
  while (p <= ids.size()) {
    size_t c = ids.find(',', p);
    if (c == std::string::npos) c = ids.size();
    if (bible_load(ids.substr(p, c - p).c_str()) != 0) {
      state.SkipWithError(bible_last_error());
      return false;
    }
    p = c + 1;
  }
  return true;
}

template <class F>
double seconds(F f) {
  auto t0 = Clock::now();
  f();
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

// Median of n timings of f.
template <class F>
double median_seconds(int n, F f) {
  double t[64];
  for (int i = 0; i < n; i++) t[i] = seconds(f);
  std::sort(t, t + n);
  return t[n / 2];
}

// The calling thread's processor time (user and system), in seconds.
double thread_cpu_seconds() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return (double)ts.tv_sec + (double)ts.tv_nsec * 1e-9;
}

// Wall time, and the thread's processor time beside it: on a shared machine
// the second is the work of the one thread, the first adds the waiting.
void BM_SearchFirst(benchmark::State &state) {
  const std::string ids = all_ids();
  double wall = 0, cpu = 0, worst_cpu = 0;
  long n = 0;
  for (auto _ : state) {
    double w = 0, c = 0;
    bool ok = true;
    std::thread t([&] {  // a thread of its own: nothing learnt or folded yet
      if (!load_all(state, ids)) return;
      const double c0 = thread_cpu_seconds();
      w = seconds([&] { ok = orvo_reader_search("λογος", ids.c_str(), nullptr, kFold, 0) >= 0; });
      c = thread_cpu_seconds() - c0;
    });
    t.join();
    if (!ok) state.SkipWithError(orvo_reader_last_error());
    wall += w;
    cpu += c;
    worst_cpu = c > worst_cpu ? c : worst_cpu;
    n++;
  }
  state.counters["first_wall_s"] = wall / (double)n;
  state.counters["first_cpu_s"] = cpu / (double)n;
  state.counters["x_goal"] = worst_cpu / 1.5;
}
// One iteration: the versions are read and folded once per process.
BENCHMARK(BM_SearchFirst)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_SearchRefusedCandidates(benchmark::State &state) {
  char path[] = "/tmp/orvo_bench_refused_XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) {
    state.SkipWithError("cannot write the text");
    return;
  }
  const std::string line = std::string(1000, 'a') + "\n";
  std::string text;
  while (text.size() < (16u << 20)) text += line;
  const bool written = write(fd, text.data(), text.size()) == (ssize_t)text.size();
  close(fd);
  const std::string word(255, 'a'), upper(255, 'A');
  double whole = 0, exact = 0, none = 0;
  for (auto _ : state) {
    std::thread t([&] {
      if (!written || bible_import_file(path) != 0) return;
      orvo_reader_search("zzzz", nullptr, nullptr, 0, 1);  // the import read once
      none = median_seconds(5, [&] { orvo_reader_search("zzzz", nullptr, nullptr, 0, 1); });
      whole = median_seconds(5, [&] {
        orvo_reader_search(word.c_str(), nullptr, nullptr, ORVO_READER_WHOLE_WORDS, 1);
      });
      exact = median_seconds(5, [&] { orvo_reader_search(upper.c_str(), nullptr, nullptr, 0, 1); });
    });
    t.join();
  }
  unlink(path);
  if (none <= 0) {
    state.SkipWithError("import failed");
    return;
  }
  state.counters["no_match_ms"] = none * 1e3;
  state.counters["whole_ms"] = whole * 1e3;
  state.counters["exact_ms"] = exact * 1e3;
  state.counters["x_no_match_whole"] = whole / none;
  state.counters["x_no_match_exact"] = exact / none;
}
BENCHMARK(BM_SearchRefusedCandidates)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_SearchAfterFirst(benchmark::State &state) {
  const std::string ids = all_ids();
  struct Figures {
    double unicode = 0, core = 0, one_word = 0, three_words = 0;
    size_t copy = 0, text = 0, copy_case = 0, text_case = 0;
    long hits = 0;
  } f;
  const int rounds = (int)state.range(0);
  for (auto _ : state) {
    std::thread t([&] {
      if (!load_all(state, ids)) return;
      const char *list = ids.c_str();
      // The first searches fold; every figure below is after them.
      if (orvo_reader_search("warmup", list, nullptr, kFold, 0) < 0 ||
          orvo_reader_search("warmup", list, nullptr, ORVO_READER_CASE, 0) < 0) {
        state.SkipWithError(orvo_reader_last_error());
        return;
      }
      f.unicode = median_seconds(
          rounds, [&] { orvo_reader_search("ΜΕΛΧΙΣΕΔΕΚ", list, nullptr, kFold, 0); });
      f.core = median_seconds(rounds, [&] { bible_search("Melchisedec"); });
      f.one_word = median_seconds(
          rounds, [&] { orvo_reader_search("jerusalem", list, nullptr, kFold, 0); });
      f.three_words = median_seconds(rounds, [&] {
        orvo_reader_search("jerusalem david king", list, nullptr, kFold | ORVO_READER_ALL_WORDS, 0);
      });
      orvo_reader_search("ΜΕΛΧΙΣΕΔΕΚ", list, nullptr, kFold, 0);
      const char *total = strstr(orvo_reader_json(), "\"total\":");
      f.hits = total ? atol(total + 8) : -1;
      folded_usage(&f.copy, &f.text);
    });
    t.join();
  }
  state.counters["unicode_ms"] = f.unicode * 1e3;
  state.counters["core_ascii_ms"] = f.core * 1e3;
  state.counters["x_core"] = f.unicode / f.core;
  state.counters["one_word_ms"] = f.one_word * 1e3;
  state.counters["three_words_ms"] = f.three_words * 1e3;
  state.counters["x_one_word"] = f.three_words / f.one_word;
  // Two flag sets are folded: the figure is per copy.
  state.counters["x_text_per_copy"] = (double)f.copy / (double)f.text;
  state.counters["unicode_hits"] = (double)f.hits;
}
BENCHMARK(BM_SearchAfterFirst)->Arg(9)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
