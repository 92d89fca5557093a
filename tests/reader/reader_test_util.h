// Helpers shared by the reader's tests.
#ifndef ORVO_READER_TEST_UTIL_H
#define ORVO_READER_TEST_UTIL_H

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "yyjson.h"

// The reader's JSON result parsed; the caller frees it.
inline yyjson_doc *parse_json(const char *text) {
  return yyjson_read(text, strlen(text), 0);
}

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
