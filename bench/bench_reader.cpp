// The reader's passage path, parse + fetch + JSON, beside its floor: the
// core calls the same request needs at the least (a lookup of the verse, or
// the chapter formatted once per version), measured in the same run.
// Goals: "John 3:16" in one version <= 2 us; "Ps 119" in three <= 150 us; a
// citation in a language's convention <= 1.2 x the verse typed in English.
// Aligned readings are reported beside the same passage read by number.
#include <benchmark/benchmark.h>

#include <string.h>

#include <chrono>
#include <string>

#include "orvo_bible.h"
#include "bench_timing.h"
#include "orvo_bible_reader.h"

namespace {

using bench_timing::Clock;
using bench_timing::ns_per_call;

void report(benchmark::State &state, double reader_ns, double floor_ns, double goal_ns) {
  state.counters["reader_ns"] = reader_ns;
  state.counters["floor_ns"] = floor_ns;
  state.counters["x_floor"] = reader_ns / floor_ns;
  state.counters["x_goal"] = reader_ns / goal_ns;
}

// Google Benchmark's figure is the mean over the run; on a busy machine the
// reader and its floor are also timed in alternating batches, and the
// fastest batch of each is reported (reader_ns, floor_ns), so the ratio
// compares the two under the same conditions.
void passage(benchmark::State &state, const char *versions, const char *text, double goal_ns,
             void (*floor)()) {
  if (orvo_reader_passage(versions, text) != 0) {  // loads and learns before timing
    state.SkipWithError(orvo_reader_last_error());
    return;
  }
  size_t bytes = 0;
  for (auto _ : state) {
    int rc = orvo_reader_passage(versions, text);
    benchmark::DoNotOptimize(rc);
    bytes += strlen(orvo_reader_json());
  }
  state.SetBytesProcessed((int64_t)bytes);
  const int batch = goal_ns < 10000 ? 500 : 20;
  double reader_ns = 1e30, floor_ns = 1e30;
  for (int round = 0; round < 40; round++) {
    double r = ns_per_call([&] { benchmark::DoNotOptimize(orvo_reader_passage(versions, text)); },
                           batch);
    double f = ns_per_call(floor, batch);
    if (r < reader_ns) reader_ns = r;
    if (f < floor_ns) floor_ns = f;
  }
  report(state, reader_ns, floor_ns, goal_ns);
}

void floor_john(void) {
  bible_load("kjv");
  bible_lookup("John 3:16");
  benchmark::DoNotOptimize(orvo_text_last());
}

void floor_ps119(void) {
  for (const char *v : {"lsg", "synodal", "kjv"}) {
    bible_load(v);
    bible_chapter("Psalms", 119);
    benchmark::DoNotOptimize(bible_chapter_text());
  }
}

void BM_ReaderJohn316(benchmark::State &state) {
  passage(state, "kjv", "John 3:16", 2000, floor_john);
}
BENCHMARK(BM_ReaderJohn316);

// A citation written in a language's convention ("Joh 3,16", "約翰福音3章16節")
// beside the same verse typed in English in the same version, timed in
// alternating batches in the same run: what reading the convention costs
// (goal: x_english <= 1.2).
void citation(benchmark::State &state, const char *version, const char *typed,
              const char *english) {
  if (orvo_reader_passage(version, typed) != 0 || orvo_reader_passage(version, english) != 0) {
    state.SkipWithError(orvo_reader_last_error());
    return;
  }
  for (auto _ : state) {
    int rc = orvo_reader_passage(version, typed);
    benchmark::DoNotOptimize(rc);
  }
  double typed_ns = 1e30, english_ns = 1e30;
  for (int round = 0; round < 40; round++) {
    double t = ns_per_call([&] { benchmark::DoNotOptimize(orvo_reader_passage(version, typed)); },
                           500);
    double e = ns_per_call([&] { benchmark::DoNotOptimize(orvo_reader_passage(version, english)); },
                           500);
    if (t < typed_ns) typed_ns = t;
    if (e < english_ns) english_ns = e;
  }
  state.counters["citation_ns"] = typed_ns;
  state.counters["english_ns"] = english_ns;
  state.counters["x_english"] = typed_ns / english_ns;
}

// The citations measured, one a language's convention (BM_Citation/<name>).
struct CitationCase {
  const char *name, *version, *typed, *english;
};
const CitationCase kCitationCases[] = {
    {"German", "luther", "Joh 3,16", "John 3:16"},
    {"French", "lsg", "Jean 3.16", "John 3:16"},
    {"Chinese", "cuv", "約翰福音3章16節", "John 3:16"},
    {"FullWidth", "cuv", "約翰福音３:１６", "John 3:16"},
    {"Korean", "kr", "요한복음 3장 16절", "John 3:16"},
    {"Arabic", "svd", "يوحنا ٣:١٦", "John 3:16"},
    {"Hebrew", "wlc", "תהלים כ״ג, א", "Ps 23:1"},
};

void BM_Citation(benchmark::State &state, const CitationCase &c) {
  citation(state, c.version, c.typed, c.english);
}
const bool citations_registered = [] {
  for (const CitationCase &c : kCitationCases) {
    std::string name = "BM_Citation/";
    name += c.name;
    benchmark::RegisterBenchmark(name.c_str(), BM_Citation, c);
  }
  return true;
}();

void BM_ReaderPs119ThreeVersions(benchmark::State &state) {
  passage(state, "kjv,synodal,lsg", "Ps 119", 150000, floor_ps119);
}
BENCHMARK(BM_ReaderPs119ThreeVersions);

// An aligned reading beside the same passage read by number, in the same run:
// what mapping every verse to English and back costs.
void aligned(benchmark::State &state, const char *versions, const char *text) {
  if (orvo_reader_aligned(versions, text) != 0 || orvo_reader_passage(versions, text) != 0) {
    state.SkipWithError(orvo_reader_last_error());
    return;
  }
  auto t0 = Clock::now();
  long n = 0;
  for (auto _ : state) {
    int rc = orvo_reader_aligned(versions, text);
    benchmark::DoNotOptimize(rc);
    n++;
  }
  double aligned_ns = std::chrono::duration<double, std::nano>(Clock::now() - t0).count() /
                      (double)n;
  int calls = (int)(n < 2000 ? n : 2000);
  double by_number_ns = ns_per_call([&] { orvo_reader_passage(versions, text); },
                                    calls > 20 ? calls : 20);
  state.counters["aligned_ns"] = aligned_ns;
  state.counters["by_number_ns"] = by_number_ns;
  state.counters["x_by_number"] = aligned_ns / by_number_ns;
}

// Versions numbered alike: by number and aligned read the same verses, so the
// ratio is what the alignment itself costs.
void BM_AlignedPs119SameNumbering(benchmark::State &state) {
  aligned(state, "kjv,lsg,luther", "Ps 119");
}
BENCHMARK(BM_AlignedPs119SameNumbering);

// synodal's Ps 119 by number is its short Psalm 119 (English 120); aligned,
// it is its 176-verse Psalm 118.
void BM_AlignedPs119ThreeNumberings(benchmark::State &state) {
  aligned(state, "kjv,synodal,wlc", "Ps 119");
}
BENCHMARK(BM_AlignedPs119ThreeNumberings);

void BM_AlignedPsalmsThreeVersions(benchmark::State &state) {
  aligned(state, "kjv,synodal,wlc", "Ps");
}
BENCHMARK(BM_AlignedPsalmsThreeVersions);

// A verse typed with the book's name in the version's language beside the
// same verse typed in English, in the same run: what reading names in the
// book-name data's 19 languages costs.
void local_names(benchmark::State &state, const char *version, const char *local) {
  if (orvo_reader_passage(version, local) != 0 || orvo_reader_passage(version, "John 3:16") != 0) {
    state.SkipWithError(orvo_reader_last_error());
    return;
  }
  auto t0 = Clock::now();
  long n = 0;
  for (auto _ : state) {
    int rc = orvo_reader_passage(version, local);
    benchmark::DoNotOptimize(rc);
    n++;
  }
  double local_ns = std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / (double)n;
  int calls = (int)(n < 20000 ? n : 20000);
  double english_ns = ns_per_call([&] { orvo_reader_passage(version, "John 3:16"); },
                                  calls > 100 ? calls : 100);
  state.counters["local_ns"] = local_ns;
  state.counters["english_ns"] = english_ns;
  state.counters["x_english"] = local_ns / english_ns;
}

void BM_LocalNameFrench(benchmark::State &state) { local_names(state, "lsg", "Jean 3:16"); }
BENCHMARK(BM_LocalNameFrench);
void BM_LocalNameRussian(benchmark::State &state) {
  local_names(state, "synodal", "От Иоанна 3:16");
}
BENCHMARK(BM_LocalNameRussian);
void BM_LocalNameChinese(benchmark::State &state) { local_names(state, "cuv", "約翰福音 3:16"); }
BENCHMARK(BM_LocalNameChinese);
void BM_LocalNameArabic(benchmark::State &state) { local_names(state, "svd", "إنجيل يوحنا 3:16"); }
BENCHMARK(BM_LocalNameArabic);

void BM_ReaderBooksKjv(benchmark::State &state) {
  orvo_reader_books("kjv");
  for (auto _ : state) {
    int rc = orvo_reader_books("kjv");
    benchmark::DoNotOptimize(rc);
  }
}
BENCHMARK(BM_ReaderBooksKjv);

}  // namespace
