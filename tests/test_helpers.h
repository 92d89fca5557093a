// Helpers shared by the test programs: running code on a fresh thread,
// installing hand-built records, copying the hit table, trace text.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "messages.h"
#include "orvo_bible.h"
#include "context.h"
#include "record.h"

namespace test_helpers {

// Runs body on a new thread, which starts with an empty context; whatever
// the thread holds is released by the library when the thread ends.
template <class F>
void on_fresh_thread(F &&body) {
  std::thread(std::forward<F>(body)).join();
}

// Appends a record (such as a version_fixture one) to the calling thread's
// table and makes it current; the table owns its arrays from then on.
inline void install_record(const LoadedVersion &v) {
  ASSERT_EQ(orvo_record_append(orvo_test_state(), &v, "test: table full"), 0);
}

// One hit of the last search, every field copied.
struct Hit {
  std::string ref, version, text, snippet;
  bool operator==(const Hit &) const = default;
};

// Every hit of the calling thread's last search.
inline std::vector<Hit> copy_hits() {
  std::vector<Hit> hits;
  for (int i = 0; i < bible_search_count(); i++)
    hits.push_back({bible_search_field(i, "ref"), bible_search_field(i, "version"),
                    bible_search_field(i, "text"), bible_search_field(i, "snippet")});
  return hits;
}

// The first `limit` bytes of s in double quotes, for a trace line. Built by
// appending: g++ 12 at -O3 warns (-Wrestrict, a false positive) inside
// operator+ on a literal and a temporary string.
inline std::string quoted(const std::string &s, size_t limit = 40) {
  std::string out;
  out.reserve(limit + 2);
  out += '"';
  out.append(s, 0, limit);
  out += '"';
  return out;
}

}  // namespace test_helpers
