// Helpers shared by the reader's tests.
#ifndef ORVO_READER_TEST_UTIL_H
#define ORVO_READER_TEST_UTIL_H

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "orvo_bible_reader.h"
#include "reader_context.h"
#include "yyjson.h"

namespace reader_test {

// A verse row of a result: book number, chapter, verse.
struct Row {
  int book, chapter, verse;
  bool operator==(const Row &o) const {
    return book == o.book && chapter == o.chapter && verse == o.verse;
  }
};

inline std::ostream &operator<<(std::ostream &os, const Row &r) {
  return os << r.book << " " << r.chapter << ":" << r.verse;
}

// "43 3:16-18 | 45 5:8": book number, chapter, first and last verse.
inline std::vector<Row> expand(const char *rows) {
  std::vector<Row> out;
  std::string s = rows;
  size_t at = 0;
  while (at < s.size()) {
    size_t bar = s.find('|', at);
    std::string part = s.substr(at, bar == std::string::npos ? std::string::npos : bar - at);
    int b = 0, c = 0, v1 = 0, v2 = 0;
    int n = sscanf(part.c_str(), "%d %d:%d-%d", &b, &c, &v1, &v2);
    if (n == 3) v2 = v1;
    for (int v = v1; v <= v2; v++) out.push_back(Row{b, c, v});
    if (bar == std::string::npos) break;
    at = bar + 1;
  }
  return out;
}

// What a test keeps for a JSON null where it expects a string.
inline constexpr char NUL[] = "<null>";

// The string v, or NUL when v is no string.
inline std::string str_or_null(yyjson_val *v) { return yyjson_is_str(v) ? yyjson_get_str(v) : NUL; }

// A version's own reference(s) in an aligned row's "refs": one string, a
// list of them, or null (empty).
inline std::vector<std::string> own_refs(yyjson_val *v) {
  std::vector<std::string> own;
  if (yyjson_is_str(v)) own.push_back(yyjson_get_str(v));
  size_t j, m;
  yyjson_val *w;
  if (yyjson_is_arr(v)) yyjson_arr_foreach(v, j, m, w) own.push_back(yyjson_get_str(w));
  return own;
}

// Runs call (a reader call that succeeds and leaves want as its JSON) with
// the reader's allocations failing after 0, 1, 2, ... of them, up to
// max_steps, until it succeeds. Every failed run must return -1 with the
// kind ORVO_READER_E_NO_MEMORY (and, with fn, the message "fn: out of
// memory") and leave no result; the run that succeeds must give want.
// Returns the number of failed runs, or -1 when no run succeeded.
template <class Call>
int fail_each_allocation(Call call, const std::string &want, long max_steps,
                         const char *fn = nullptr) {
  int failures = 0;
  for (long after = 0; after < max_steps; after++) {
    reader_alloc_fail_after(after);
    int rc = call();
    reader_alloc_fail_after(-1);
    if (rc == 0) {
      EXPECT_EQ(orvo_reader_json(), want);
      return failures;
    }
    EXPECT_EQ(rc, -1) << after;
    if (rc != -1) return -1;
    EXPECT_EQ(orvo_reader_last_error_code(), ORVO_READER_E_NO_MEMORY) << after;
    if (fn) {
      EXPECT_EQ(orvo_reader_last_error(), std::string(fn) + ": out of memory") << after;
    }
    EXPECT_STREQ(orvo_reader_json(), "");
    failures++;
  }
  return -1;
}

}  // namespace reader_test

// The reader's JSON result parsed; the caller frees it.
inline yyjson_doc *parse_json(const char *text) { return yyjson_read(text, strlen(text), 0); }

// A temporary file holding content; removed by the destructor.
struct TempFile {
  std::string path;
  explicit TempFile(const std::string &content) {
    char name[] = "/tmp/orvo_reader_test_XXXXXX";
    int fd = mkstemp(name);
    if (fd >= 0) {
      if (write(fd, content.data(), content.size()) != (ssize_t)content.size()) path.clear();
      close(fd);
      path = name;
    }
  }
  ~TempFile() {
    if (!path.empty()) unlink(path.c_str());
  }
};

#endif
