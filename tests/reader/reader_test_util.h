// Helpers shared by the reader's tests.
#ifndef ORVO_READER_TEST_UTIL_H
#define ORVO_READER_TEST_UTIL_H

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <ostream>
#include <string>
#include <vector>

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
