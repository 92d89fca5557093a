// What the build-time generators share: reading a gzip-compressed text file
// line by line, cutting a line into fields, and stopping the build with
// "file:line: reason".
#ifndef ORVO_GEN_LINES_H
#define ORVO_GEN_LINES_H

#include <stdio.h>
#include <stdlib.h>

#include <stdint.h>

#include <string>
#include <vector>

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

// The fields of line between the separators sep, at most max of them (the
// last then holds the rest of the line).
inline std::vector<std::string> gen_split(const std::string &line, char sep,
                                          size_t max = SIZE_MAX) {
  std::vector<std::string> out;
  size_t at = 0;
  while (out.size() + 1 < max) {
    size_t t = line.find(sep, at);
    if (t == std::string::npos) break;
    out.push_back(line.substr(at, t - at));
    at = t + 1;
  }
  out.push_back(line.substr(at));
  return out;
}

#endif
