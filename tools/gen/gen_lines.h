// What the build-time generators share: reading a gzip-compressed text file
// line by line, and stopping the build with "file:line: reason".
#ifndef ORVO_GEN_LINES_H
#define ORVO_GEN_LINES_H

#include <stdio.h>
#include <stdlib.h>

#include <string>

#include <zlib.h>

// Prints "where: why" and exits 1.
[[noreturn]] inline void gen_die(const std::string &where, const std::string &why) {
  fprintf(stderr, "%s: %s\n", where.c_str(), why.c_str());
  exit(1);
}

// Calls row(line, where) for each line of a gzip-compressed text file, the
// line without its CR and LF, where "path:number".
template <class F>
void gen_each_line(const std::string &path, F row) {
  gzFile f = gzopen(path.c_str(), "rb");
  if (!f) gen_die(path, "cannot open");
  std::string line;
  char buf[1 << 16];
  int number = 0;
  for (;;) {
    line.clear();
    bool got = false;
    while (gzgets(f, buf, sizeof buf)) {
      got = true;
      line += buf;
      if (!line.empty() && line.back() == '\n') break;
    }
    if (!got) break;
    number++;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    std::string where = path;
    where += ":";
    where += std::to_string(number);
    row(line, where);
  }
  int err = 0;
  const char *msg = gzerror(f, &err);
  if (err != Z_OK && err != Z_STREAM_END) {
    std::string why = "cannot read: ";
    why += msg;
    gen_die(path, why);
  }
  gzclose(f);
}

#endif
