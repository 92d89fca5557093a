// Cross-references beside their floors, measured in the same run: the links
// of one verse (references alone) beside the reader's one-verse passage; the
// top 10 of John 3:16 with texts in two versions beside those ten targets
// read as one passage in the two versions; a chapter's links with texts
// beside the chapter's targets read the same way.
// Goals: one verse, references only <= 2 us; John 3:16's top 10 with texts
// in two versions <= 30 us; Romans 8 with texts in one version <= 1 ms.
#include <benchmark/benchmark.h>

#include <string.h>

#include <chrono>
#include <string>

#include "bench_timing.h"
#include "orvo_bible_reader.h"
#include "yyjson.h"

namespace {

using bench_timing::ns_per_call;

// The links' refs of the last result, joined as one passage.
std::string targets_of_result() {
  const char *json = orvo_reader_json();
  yyjson_doc *doc = yyjson_read(json, strlen(json), 0);
  std::string out;
  size_t i, n, k, m;
  yyjson_val *row, *link;
  yyjson_arr_foreach(yyjson_obj_get(yyjson_doc_get_root(doc), "verses"), i, n, row) {
    yyjson_arr_foreach(yyjson_obj_get(row, "links"), k, m, link) {
      if (!out.empty()) out += "; ";
      out += yyjson_get_str(yyjson_obj_get(link, "ref"));
    }
  }
  yyjson_doc_free(doc);
  return out;
}

// Google Benchmark's figure is the mean; the fastest of alternating
// batches of the call and its floor is reported beside the goal.
void xref(benchmark::State &state, const char *versions, const char *passage, int limit,
          double goal_ns, const char *floor_versions, const char *floor_passage) {
  if (orvo_reader_crossrefs(versions, passage, 1, limit, 0) != 0) {
    state.SkipWithError(orvo_reader_last_error());
    return;
  }
  std::string floor_text = floor_passage ? floor_passage : targets_of_result();
  if (orvo_reader_passage(floor_versions, floor_text.c_str()) != 0) {
    state.SkipWithError(orvo_reader_last_error());
    return;
  }
  for (auto _ : state)
    benchmark::DoNotOptimize(orvo_reader_crossrefs(versions, passage, 1, limit, 0));
  const int batch = goal_ns < 10000 ? 500 : goal_ns < 100000 ? 100 : 10;
  double ns = 1e30, floor_ns = 1e30;
  for (int round = 0; round < 40; round++) {
    double r = ns_per_call(
        [&] { benchmark::DoNotOptimize(orvo_reader_crossrefs(versions, passage, 1, limit, 0)); },
        batch);
    double f = ns_per_call(
        [&] { benchmark::DoNotOptimize(orvo_reader_passage(floor_versions, floor_text.c_str())); },
        batch);
    if (r < ns) ns = r;
    if (f < floor_ns) floor_ns = f;
  }
  state.counters["xref_ns"] = ns;
  state.counters["floor_ns"] = floor_ns;
  state.counters["x_floor"] = ns / floor_ns;
  state.counters["x_goal"] = ns / goal_ns;
}

void BM_XrefOneVerseRefs(benchmark::State &state) {
  xref(state, nullptr, "John 3:16", 0, 2000, "kjv", "John 3:16");
}
BENCHMARK(BM_XrefOneVerseRefs);

void BM_XrefTop10TwoVersions(benchmark::State &state) {
  xref(state, "kjv,synodal", "John 3:16", 10, 30000, "kjv,synodal", nullptr);
}
BENCHMARK(BM_XrefTop10TwoVersions);

void BM_XrefRomans8OneVersion(benchmark::State &state) {
  xref(state, "kjv", "Romans 8", 0, 1e6, "kjv", nullptr);
}
BENCHMARK(BM_XrefRomans8OneVersion);

// The reverse direction of the same verse, reported beside the forward one.
void BM_XrefOneVerseTo(benchmark::State &state) {
  orvo_reader_crossrefs(nullptr, "John 3:16", 1, 0, ORVO_READER_XREF_TO);
  for (auto _ : state)
    benchmark::DoNotOptimize(
        orvo_reader_crossrefs(nullptr, "John 3:16", 1, 0, ORVO_READER_XREF_TO));
  double to_ns = ns_per_call(
      [] { orvo_reader_crossrefs(nullptr, "John 3:16", 1, 0, ORVO_READER_XREF_TO); }, 2000);
  double from_ns = ns_per_call([] { orvo_reader_crossrefs(nullptr, "John 3:16", 1, 0, 0); }, 2000);
  state.counters["to_ns"] = to_ns;
  state.counters["x_from"] = to_ns / from_ns;
}
BENCHMARK(BM_XrefOneVerseTo);

}  // namespace
