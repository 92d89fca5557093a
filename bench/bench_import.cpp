// Import of a generated 64 MiB text file: time, and peak memory measured two
// ways: the heap bytes the import holds at its peak (the file text, the line
// table with its copies and the new record are all alive at the end), and
// the growth of the peak resident set of a fresh process that does one
// import.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>

#include "context.h"
#include "record.h"

namespace {

constexpr size_t kFileSize = 67108864;  // the largest file an import takes

// A file of realistic lines: most with a reference field ("gen 1 1<TAB>..."),
// some plain, some columned, a few empty or CR LF ended, cut to exactly
// kFileSize bytes.
struct BigFile {
  std::string path;
  size_t lines = 0;  // lines in the file, empty ones included

  BigFile() {
    char tmpl[] = "/tmp/orvo_bench_import_XXXXXX";
    int fd = mkstemp(tmpl);
    if (fd < 0) return;
    path = tmpl;
    static const char *const kBooks[] = {"gen", "exo", "ps", "Genesis", "John", "rev", "1 sa"};
    static const char *const kWords[] = {"and", "the", "LORD", "said", "unto", "Moses",
                                         "behold", "light", "earth", "heaven", "of", "in"};
    std::string text;
    text.reserve(kFileSize + 4096);
    uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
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
        lines++;
        continue;
      }
      uint32_t words = next() % 30 + 5;
      for (uint32_t w = 0; w < words; w++) {
        if (w) text += ' ';
        text += kWords[next() % 12];
      }
      text += next() % 16 == 0 ? "\r\n" : "\n";
      lines++;
    }
    text.resize(kFileSize);
    if (text.back() != '\n') text.back() = '.';  // a last line without its line feed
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

const BigFile &big_file() {
  static BigFile file;
  return file;
}

// Heap bytes held at once at the end of a successful import of a file of
// `size` bytes and `lines` lines, from the record it built.
double import_heap_bytes(size_t size, size_t lines, const LoadedVersion &v) {
  size_t n = (size_t)v.verse_count, block = v.verse_offsets[n];
  size_t room = 2 * lines;
  return (double)(size + 1)                 // file text
         + (double)(room * sizeof(char *))  // lines
         + (double)((room + 1) * 4)         // line_lengths
         + (double)block                    // line copies
         + 12.0 + (double)((n + 1) * 4)     // record arrays
         + (double)block;                   // text block
}

// Peak resident set growth, in bytes, of a child process doing one import.
double peak_rss_growth(const std::string &path) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    struct rusage before, after;
    getrusage(RUSAGE_SELF, &before);
    int rc = bible_import_file(path.c_str());
    getrusage(RUSAGE_SELF, &after);
    double growth = rc == 0 ? (double)(after.ru_maxrss - before.ru_maxrss) * 1024.0 : -1.0;
    ssize_t w = write(fds[1], &growth, sizeof growth);
    _exit(w == (ssize_t)sizeof growth ? 0 : 1);
  }
  close(fds[1]);
  double growth = -1;
  if (read(fds[0], &growth, sizeof growth) != (ssize_t)sizeof growth) growth = -1;
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return growth;
}

void BM_Import64MiB(benchmark::State &state) {
  const BigFile &file = big_file();
  if (file.path.empty()) {
    state.SkipWithError("could not write the 64 MiB file");
    return;
  }
  double verses = 0, heap = 0;
  for (auto _ : state) {
    double seconds = 0;
    int rc = -1;
    // A fresh thread per import: its record is released when the thread ends.
    std::thread([&] {
      auto t0 = std::chrono::steady_clock::now();
      rc = bible_import_file(file.path.c_str());
      auto t1 = std::chrono::steady_clock::now();
      seconds = std::chrono::duration<double>(t1 - t0).count();
      if (rc == 0) {
        const LoadedVersion &v = ORVO_LOADED[ORVO_LAST_VERSION];
        verses = v.verse_count;
        heap = import_heap_bytes(kFileSize, file.lines, v);
      }
    }).join();
    if (rc != 0) {
      state.SkipWithError("import failed");
      return;
    }
    state.SetIterationTime(seconds);
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)kFileSize);
  state.counters["verses"] = verses;
  state.counters["heap_peak_MiB"] = heap / 1048576.0;
  state.counters["rss_growth_MiB"] = peak_rss_growth(file.path) / 1048576.0;
}
BENCHMARK(BM_Import64MiB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
