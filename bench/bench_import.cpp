// Import of generated 64 MiB text files: time, and memory measured in a
// fresh child process per file: the peak resident set during one import and
// what stays resident after it, both as growth over the child's resident
// set before the call, and beside the bytes of the record the import built.
//
// Files of the largest size an import takes:
//   realistic   lines of words, most with a reference field, some columned,
//               some plain, a few empty or CR LF ended;
//   one-letter  "a\n" over and over (33,554,432 lines), where a record needs
//               the most room per byte of file: two bytes of text and a
//               four-byte offset per two-byte line, 3 x the file;
//   line feeds  nothing but line ends: the import fails ("no verses found")
//               and must keep nothing;
//   one line    a single line, of which 4,095 bytes are kept.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "context.h"
#include "record.h"

namespace {

constexpr size_t kFileSize = 67108864;  // the largest file an import takes

std::string realistic_text() {
  static const char *const kBooks[] = {"gen", "exo", "ps", "Genesis", "John", "rev", "1 sa"};
  static const char *const kWords[] = {"and",    "the",   "LORD",  "said",   "unto", "Moses",
                                       "behold", "light", "earth", "heaven", "of",   "in"};
  std::string text;
  text.reserve(kFileSize + 4096);
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  char head[64];
  while (text.size() < kFileSize) {
    uint32_t kind = next() % 10;
    if (kind < 6) {
      std::snprintf(head, sizeof head, "%s %u %u\t", kBooks[next() % 7], next() % 150 + 1,
                    next() % 176 + 1);
      text += head;
    } else if (kind == 6) {
      std::snprintf(head, sizeof head, "%02uO\t%u\t%u ", next() % 66 + 1, next() % 50 + 1,
                    next() % 40 + 1);
      text += head;
    } else if (kind == 7 && next() % 8 == 0) {
      text += "\n";  // an empty line
      continue;
    }
    uint32_t words = next() % 30 + 5;
    for (uint32_t w = 0; w < words; w++) {
      if (w) text += ' ';
      text += kWords[next() % 12];
    }
    text += next() % 16 == 0 ? "\r\n" : "\n";
  }
  text.resize(kFileSize);
  if (text.back() != '\n') text.back() = '.';  // a last line without its line feed
  return text;
}

std::string line_feeds_text() { return std::string(kFileSize, '\n'); }

std::string one_line_text() { return std::string(kFileSize, 'w'); }

std::string one_letter_text() {
  std::string text;
  text.reserve(kFileSize);
  while (text.size() < kFileSize) text += "a\n";
  return text;
}

// A temporary file holding the text that make() returns; removed at exit.
struct BigFile {
  std::string path;

  explicit BigFile(std::string (*make)()) {
    char tmpl[] = "/tmp/orvo_bench_import_XXXXXX";
    int fd = mkstemp(tmpl);
    if (fd < 0) return;
    path = tmpl;
    const std::string text = make();
    bool ok = write(fd, text.data(), text.size()) == (ssize_t)text.size();
    close(fd);
    if (!ok) {
      unlink(path.c_str());
      path.clear();
    }
  }
  ~BigFile() {
    if (!path.empty()) unlink(path.c_str());
  }
};

// A field of /proc/self/status ("VmRSS", "VmHWM") in bytes, or -1.
double status_bytes(const char *field) {
  FILE *f = std::fopen("/proc/self/status", "r");
  if (!f) return -1;
  char line[256];
  double value = -1;
  const size_t n = std::strlen(field);
  while (std::fgets(line, sizeof line, f)) {
    if (std::strncmp(line, field, n) == 0 && line[n] == ':') {
      value = std::strtod(line + n + 1, nullptr) * 1024.0;
      break;
    }
  }
  std::fclose(f);
  return value;
}

// Restarts the peak resident set count (VmHWM) at the current resident set.
bool reset_peak() {
  int fd = open("/proc/self/clear_refs", O_WRONLY);
  if (fd < 0) return false;
  bool ok = write(fd, "5", 1) == 1;
  close(fd);
  return ok;
}

// The bytes of record v's arrays and text block.
double record_bytes(const LoadedVersion &v) {
  size_t n = (size_t)v.verse_count;
  return 4.0 * (double)v.book_count + 8.0 * (double)v.chapter_count + 4.0 * (double)(n + 1) +
         (double)v.verse_offsets[n];
}

struct Memory {
  double peak = -1;      // peak growth during the first import
  double kept = -1;      // growth that stays after the first import
  double record = 0;     // bytes of the first import's record (0 when it failed)
  double kept_two = -1;  // growth that stays after a second import of the file
};

// The memory of one and then a second import of path, in a child process.
Memory import_memory(const std::string &path) {
  Memory m;
  int fds[2];
  if (pipe(fds) != 0) return m;
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    Memory r;
    // One small import first, so that the thread's state, its heap and the
    // code an import runs are resident before the baseline.
    char tmpl[] = "/tmp/orvo_bench_warm_XXXXXX";
    int fd = mkstemp(tmpl);
    if (fd >= 0) {
      bool ok = write(fd, "gen 1 1\twarm\n01O\t1\t2\tup\n", 24) == 24;
      close(fd);
      if (ok) (void)bible_import_file(tmpl);
      unlink(tmpl);
    }
    double before = status_bytes("VmRSS");
    if (reset_peak()) {
      const int rc = bible_import_file(path.c_str());
      r.peak = status_bytes("VmHWM") - before;
      r.kept = status_bytes("VmRSS") - before;
      if (rc == 0) r.record = record_bytes(ORVO_LOADED[ORVO_LAST_VERSION]);
      (void)bible_import_file(path.c_str());
      r.kept_two = status_bytes("VmRSS") - before;
    }
    ssize_t w = write(fds[1], &r, sizeof r);
    _exit(w == (ssize_t)sizeof r ? 0 : 1);
  }
  close(fds[1]);
  if (read(fds[0], &m, sizeof m) != (ssize_t)sizeof m) m = Memory();
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return m;
}

// Times imports of file (which should_import says succeed or fail) and
// reports its memory against the file's size.
void run_import(benchmark::State &state, const BigFile &file, bool should_import = true) {
  if (file.path.empty()) {
    state.SkipWithError("could not write the 64 MiB file");
    return;
  }
  double verses = 0;
  for (auto _ : state) {
    double seconds = 0;
    int rc = -1;
    // A fresh thread per import: its record is released when the thread ends.
    std::thread([&] {
      auto t0 = std::chrono::steady_clock::now();
      rc = bible_import_file(file.path.c_str());
      auto t1 = std::chrono::steady_clock::now();
      seconds = std::chrono::duration<double>(t1 - t0).count();
      if (rc == 0) verses = ORVO_LOADED[ORVO_LAST_VERSION].verse_count;
      if (!should_import) rc = rc == 0 ? -1 : 0;
    }).join();
    if (rc != 0) {
      state.SkipWithError(should_import ? "import failed" : "import should have failed");
      return;
    }
    state.SetIterationTime(seconds);
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)kFileSize);
  const Memory m = import_memory(file.path);
  const double size = (double)kFileSize;
  state.counters["verses"] = verses;
  state.counters["peak_x_file"] = m.peak / size;
  state.counters["kept_x_file"] = m.kept / size;
  state.counters["record_x_file"] = m.record / size;
  state.counters["kept_beyond_record_MiB"] = (m.kept - m.record) / 1048576.0;
  // Two imports keep two records and nothing else: 2 (or, for a failing
  // file, the growth after both in MiB, which should stay near 0).
  if (m.record > 0)
    state.counters["kept_after_two_x_record"] = m.kept_two / m.record;
  else
    state.counters["kept_after_two_MiB"] = m.kept_two / 1048576.0;
}

void BM_ImportRealistic64MiB(benchmark::State &state) {
  static const BigFile file(realistic_text);
  run_import(state, file);
}
BENCHMARK(BM_ImportRealistic64MiB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ImportOneLetterLines64MiB(benchmark::State &state) {
  static const BigFile file(one_letter_text);
  run_import(state, file);
}
BENCHMARK(BM_ImportOneLetterLines64MiB)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_ImportLineFeeds64MiB(benchmark::State &state) {
  static const BigFile file(line_feeds_text);
  run_import(state, file, false);
}
BENCHMARK(BM_ImportLineFeeds64MiB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ImportOneLine64MiB(benchmark::State &state) {
  static const BigFile file(one_line_text);
  run_import(state, file);
}
BENCHMARK(BM_ImportOneLine64MiB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
