// orvo_bible_cold_bench: what the first load of a version costs where no
// memory of an earlier load is at hand, beside the floor of its two
// unavoidable parts measured in the same run.
//
//   orvo_bible_cold_bench [--id kjv] [--runs 15] [--probe PATH]
//
// The floor is the decipher and the inflate of the version's container on
// warm memory (buffers allocated and touched before the clock starts, one
// decompressor kept): what any load has to do whatever its memory costs.
// The loads themselves run in orvo_bible_cold_probe (linked against the
// shared object, as a host links it), started with fork + exec for every
// sample:
//   fresh process  the first bible_load of the process, on its main thread;
//   fresh thread   the first bible_load on a new thread of a new process;
//   warm thread    a load on a thread that reuses what an earlier thread of
//                  the same process freed (threads one after another);
//   all            every built-in version loaded on one thread.
// Page faults are the loading thread's (getrusage RUSAGE_THREAD); memory is
// the anonymous resident memory (RssAnon) the load added, against the size
// of the inflated payload. The CRC-32 check that every load starts with is
// timed on its own beside them.
#include <libdeflate.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "catalogue.h"
#include "cipher.h"
#include "container.h"
#include "decode.h"
#include "record.h"

extern char **environ;

namespace {

struct Sample {
  double ms = 0;
  double minflt = 0;
  double anon_kb = 0;
};

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

Sample median_of(const std::vector<Sample> &s) {
  std::vector<double> ms, f, a;
  for (const Sample &x : s) {
    ms.push_back(x.ms);
    f.push_back(x.minflt);
    a.push_back(x.anon_kb);
  }
  return Sample{median(ms), median(f), median(a)};
}

// Runs the probe once and reads its one line of figures.
bool run_probe(const std::string &probe, const std::vector<std::string> &args, Sample &out) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
  posix_spawn_file_actions_addclose(&fa, fds[0]);
  std::vector<char *> argv;
  argv.push_back(const_cast<char *>(probe.c_str()));
  for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  int rc = posix_spawn(&pid, probe.c_str(), &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    std::fprintf(stderr, "cannot start %s\n", probe.c_str());
    return false;
  }
  std::string text;
  char buf[512];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) text.append(buf, (size_t)n);
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  long long ns = 0;
  long minflt = 0, anon = 0;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
      std::sscanf(text.c_str(), "ns=%lld minflt=%ld anon_kb=%ld", &ns, &minflt, &anon) != 3)
    return false;
  out = Sample{(double)ns / 1e6, (double)minflt, (double)anon};
  return true;
}

const VersionInfo *row_of(const std::string &id) {
  for (int i = 0; i < ORVO_BIBLE_VERSION_COUNT; i++)
    if (id == ORVO_BIBLE_VERSIONS[i].id) return &ORVO_BIBLE_VERSIONS[i];
  return nullptr;
}

template <class F>
double median_ms(int rounds, F &&f) {
  std::vector<double> ms;
  for (int i = 0; i < rounds; i++) {
    auto t0 = std::chrono::steady_clock::now();
    f();
    auto t1 = std::chrono::steady_clock::now();
    ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
  }
  return median(ms);
}

// Decipher and inflate of the container on warm memory: buffers allocated
// and touched before the clock starts, one decompressor kept. sample() times
// one round of each part.
class Floor {
 public:
  explicit Floor(const VersionInfo &row) : row_(row) {
    stream_.assign(row.blob + 16, row.blob + row.blob_size);
    orvo_bible_aes128_ctr_xor(ORVO_BIBLE_AES_KEY, row.blob, stream_.data(), stream_.size());
    copy_ = stream_;
    d_ = libdeflate_alloc_decompressor();
    out_.resize(stream_.size() * 16);
    size_t produced = 0;
    if (d_ && libdeflate_deflate_decompress(d_, stream_.data(), stream_.size(), out_.data(),
                                            out_.size(), &produced) == LIBDEFLATE_SUCCESS) {
      out_.resize(produced);  // exactly the payload, every page touched
      payload_ = produced;
    }
  }
  ~Floor() { libdeflate_free_decompressor(d_); }
  size_t payload() const { return payload_; }
  void sample() {
    decipher_.push_back(median_ms(1, [&] {
      orvo_bible_aes128_ctr_xor(ORVO_BIBLE_AES_KEY, row_.blob, copy_.data(), copy_.size());
    }));
    inflate_.push_back(median_ms(1, [&] {
      libdeflate_deflate_decompress(d_, stream_.data(), stream_.size(), out_.data(), out_.size(),
                                    nullptr);
    }));
  }
  void sample_crc() {
    crc_.push_back(median_ms(1, [&] {
      volatile uint32_t c = libdeflate_crc32(0, row_.blob, (size_t)row_.blob_size);
      (void)c;
    }));
  }
  double crc_ms() const { return median(crc_); }
  double decipher_ms() const { return median(decipher_); }
  double inflate_ms() const { return median(inflate_); }

 private:
  const VersionInfo &row_;
  std::vector<uint8_t> stream_, copy_, out_;
  libdeflate_decompressor *d_ = nullptr;
  size_t payload_ = 0;
  std::vector<double> decipher_, inflate_, crc_;
};

std::string beside_me(const char *name) {
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return name;
  self[n] = '\0';
  std::string dir(self);
  size_t slash = dir.rfind('/');
  return (slash == std::string::npos ? std::string(".") : dir.substr(0, slash)) + "/" + name;
}

// "met" or by how much the figure misses its bound.
std::string verdict(double value, double bound) {
  if (value <= bound) return "met";
  char buf[64];
  std::snprintf(buf, sizeof buf, "missed by %.0f %%", (value / bound - 1) * 100);
  return buf;
}

}  // namespace

int main(int argc, char **argv) {
  std::string id = "kjv";
  std::string probe = beside_me("orvo_bible_cold_probe");
  int runs = 15;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string a = argv[i];
    if (a == "--id")
      id = argv[i + 1];
    else if (a == "--runs")
      runs = std::max(1, std::atoi(argv[i + 1]));
    else if (a == "--probe")
      probe = argv[i + 1];
  }
  const VersionInfo *row = row_of(id);
  if (!row) {
    std::fprintf(stderr, "unknown version %s\n", id.c_str());
    return 2;
  }
  Floor fl(*row);
  if (fl.payload() == 0) {
    std::fprintf(stderr, "the container of %s does not inflate\n", id.c_str());
    return 1;
  }
  // The floor of every built-in version, for the load of them all.
  double all_floor_ms = 0, all_payload = 0;
  for (int i = 0; i < ORVO_BIBLE_VERSION_COUNT; i++) {
    Floor f(ORVO_BIBLE_VERSIONS[i]);
    for (int k = 0; k < 5; k++) f.sample();
    all_floor_ms += f.decipher_ms() + f.inflate_ms();
    all_payload += (double)f.payload();
  }
  // Rounds interleave the floor and the probes so that a busy machine
  // weighs on both sides of each ratio alike.
  std::vector<Sample> procs, thrs, warms, alls;
  for (int r = 0; r < runs; r++) {
    Sample s;
    for (int k = 0; k < 3; k++) {
      fl.sample();
      fl.sample_crc();
    }
    bool ok = run_probe(probe, {"process", id}, s);
    if (ok) procs.push_back(s);
    ok = ok && run_probe(probe, {"thread", id}, s);
    if (ok) thrs.push_back(s);
    if (ok && r % 5 == 0) {
      ok = run_probe(probe, {"warm", id, "21"}, s);
      if (ok) warms.push_back(s);
      ok = ok && run_probe(probe, {"all"}, s);
      if (ok) alls.push_back(s);
    }
    if (!ok) {
      std::fprintf(stderr, "a probe run failed (%s)\n", probe.c_str());
      return 1;
    }
  }
  const Sample proc = median_of(procs), thr = median_of(thrs), warm = median_of(warms),
               all = median_of(alls);
  const double floor_ms = fl.decipher_ms() + fl.inflate_ms();

  const double payload_kb = (double)fl.payload() / 1024.0;
  std::printf("version %s: container %.2f MB, payload %.2f MB; %d fresh processes per figure\n",
              id.c_str(), (double)row->blob_size / 1e6, (double)fl.payload() / 1e6, runs);
  std::printf("floor: decipher %.3f ms + inflate %.3f ms = %.3f ms (warm memory)\n\n",
              fl.decipher_ms(), fl.inflate_ms(), floor_ms);
  std::printf("%-26s %9s %9s %9s %11s\n", "load (median)", "ms", "x floor", "faults", "anon/payld");
  auto row_line = [&](const char *name, const Sample &s) {
    std::printf("%-26s %9.3f %9.2f %9.0f %11.3f\n", name, s.ms, s.ms / floor_ms, s.minflt,
                s.anon_kb / payload_kb);
  };
  row_line("first, fresh process", proc);
  row_line("first, fresh thread", thr);
  row_line("warm thread", warm);
  std::printf("%-26s %9.3f %9.2f %9.0f %11.3f\n", "all versions, one thread", all.ms,
              all.ms / all_floor_ms, all.minflt, all.anon_kb * 1024 / all_payload);
  std::printf(
      "  (all versions: against the sum of their floors, %.3f ms, and payloads, %.1f MB)\n\n",
      all_floor_ms, all_payload / 1e6);

  // The load checks the container's CRC first: loads with and without the
  // check (the decoder's own entry), alternating on this thread.
  std::vector<double> with_crc, without_crc;
  for (int i = 0; i < 101; i++) {
    for (int crc = 0; crc < 2; crc++) {
      LoadedVersion v;
      memset(&v, 0, sizeof v);
      auto t0 = std::chrono::steady_clock::now();
      int rc = crc ? orvo_load_container(row, &v)
                   : orvo_decode_container_sized(row->blob, (size_t)row->blob_size,
                                                 (size_t)row->payload_size, &v);
      auto t1 = std::chrono::steady_clock::now();
      if (rc != 0) return 1;
      orvo_record_release(&v);
      (crc ? with_crc : without_crc)
          .push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
  }
  const double crc_share = median(with_crc) / median(without_crc) - 1;
  std::printf("CRC-32 check: %.3f ms alone; load with it %.3f ms, without %.3f ms: +%.2f %%\n\n",
              fl.crc_ms(), median(with_crc), median(without_crc), 100 * crc_share);
  std::printf("goals:\n");
  std::printf("  fresh process <= 1.5 x floor: %.2f x  %s\n", proc.ms / floor_ms,
              verdict(proc.ms / floor_ms, 1.5).c_str());
  std::printf("  fresh thread  <= 1.5 x floor: %.2f x  %s\n", thr.ms / floor_ms,
              verdict(thr.ms / floor_ms, 1.5).c_str());
  std::printf("  resident      <= 1.05 x payload: %.3f x  %s\n", proc.anon_kb / payload_kb,
              verdict(proc.anon_kb / payload_kb, 1.05).c_str());
  std::printf("  CRC check adds < 2 %% to a load: %.2f %%  %s\n", 100 * crc_share,
              verdict(crc_share, 0.02).c_str());
  std::printf("  all %d on one thread <= %d x one cold load: %.2f x  %s\n",
              ORVO_BIBLE_VERSION_COUNT, ORVO_BIBLE_VERSION_COUNT, all.ms / proc.ms,
              verdict(all.ms / proc.ms, ORVO_BIBLE_VERSION_COUNT).c_str());
  return 0;
}
