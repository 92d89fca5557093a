// The words under the text beside their floors, measured in the same run:
// the words of John 3:16 with glosses and parsing beside the reader's
// one-verse passage; a dictionary entry beside the same passage; a word
// study of G2316 with its verses' texts in one version beside those verses
// read as one passage in that version. The size of the compiled tables is
// reported beside its goal.
// Goals: John 3:16's words <= 10 us warm; a dictionary entry <= 2 us; the
// word study of G2316 (1,300+ verses) with texts in one version <= 2 ms; the
// tables add <= 8 MB to the installed libraries.
#include <benchmark/benchmark.h>

#include <string.h>

#include <chrono>
#include <functional>
#include <string>

#include "bench_timing.h"
#include "orvo_bible_reader.h"
#include "words_table.h"
#include "yyjson.h"

namespace {

using bench_timing::ns_per_call;

// The refs of a word study's verses (the edition's numbering, here the King
// James one), joined as one passage.
std::string study_passage() {
  const char *json = orvo_reader_json();
  yyjson_doc *doc = yyjson_read(json, strlen(json), 0);
  std::string out;
  size_t i, n;
  yyjson_val *row;
  yyjson_arr_foreach(yyjson_obj_get(yyjson_doc_get_root(doc), "verses"), i, n, row) {
    if (!out.empty()) out += "; ";
    out += yyjson_get_str(yyjson_obj_get(row, "ref"));
  }
  yyjson_doc_free(doc);
  return out;
}

// The fastest of alternating batches of the call and its floor, beside the
// goal (Google Benchmark's own figure is the mean).
void measure(benchmark::State &state, const std::function<int()> &call,
             const std::function<int()> &floor, double goal_ns) {
  if (call() != 0 || floor() != 0) {
    state.SkipWithError(orvo_reader_last_error());
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(call());
  const int batch = goal_ns < 10000 ? 1000 : goal_ns < 100000 ? 100 : 5;
  double ns = 1e30, floor_ns = 1e30;
  for (int round = 0; round < 30; round++) {
    const double r = ns_per_call([&] { benchmark::DoNotOptimize(call()); }, batch);
    const double f = ns_per_call([&] { benchmark::DoNotOptimize(floor()); }, batch);
    if (r < ns) ns = r;
    if (f < floor_ns) floor_ns = f;
  }
  state.counters["call_ns"] = ns;
  state.counters["floor_ns"] = floor_ns;
  state.counters["x_floor"] = ns / floor_ns;
  state.counters["x_goal"] = ns / goal_ns;
}

void BM_WordsJohn3_16(benchmark::State &state) {
  measure(
      state, [] { return orvo_reader_words("kjv", "John 3:16"); },
      [] { return orvo_reader_passage("kjv", "John 3:16"); }, 10000);
}
BENCHMARK(BM_WordsJohn3_16);

void BM_StrongsEntry(benchmark::State &state) {
  measure(
      state, [] { return orvo_reader_strongs("G25"); },
      [] { return orvo_reader_passage("kjv", "John 3:16"); }, 2000);
}
BENCHMARK(BM_StrongsEntry);

void BM_WordStudyG2316OneVersion(benchmark::State &state) {
  if (orvo_reader_word_study("G2316", nullptr, "kjv", 0) != 0) {
    state.SkipWithError(orvo_reader_last_error());
    return;
  }
  static std::string passage;
  passage = study_passage();
  measure(
      state, [] { return orvo_reader_word_study("G2316", nullptr, "kjv", 0); },
      [] { return orvo_reader_passage("kjv", passage.c_str()); }, 2e6);
}
BENCHMARK(BM_WordStudyG2316OneVersion);

// The compiled tables' bytes beside the 8 MB goal (the installed library's
// growth is the blob and the code that reads it).
void BM_WordTablesSize(benchmark::State &state) {
  for (auto _ : state) benchmark::DoNotOptimize(words_table.size);
  state.counters["table_bytes"] = words_table.size;
  state.counters["x_goal"] = words_table.size / 8e6;
}
BENCHMARK(BM_WordTablesSize);

}  // namespace
