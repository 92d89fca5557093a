// Loading the built-in versions and its parts: the load of each version on
// a fresh thread, the cipher paths beside OpenSSL's AES-128-CTR, and the
// inflate alone.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "orvo_bible.h"
#include "catalogue.h"
#include "cipher.h"
#include "container.h"
#include "decode.h"
#include "heap.h"
#include "record.h"

namespace {

const VersionInfo &row_of(const char *id) {
  for (int i = 0; i < ORVO_BIBLE_VERSION_COUNT; i++)
    if (strcmp(ORVO_BIBLE_VERSIONS[i].id, id) == 0) return ORVO_BIBLE_VERSIONS[i];
  return ORVO_BIBLE_VERSIONS[0];
}

// The deciphered DEFLATE stream of a container (without its IV).
std::vector<uint8_t> deciphered_stream(const VersionInfo &row) {
  std::vector<uint8_t> s(row.blob + 16, row.blob + row.blob_size);
  orvo_bible_aes128_ctr_xor(ORVO_BIBLE_AES_KEY, row.blob, s.data(), s.size());
  return s;
}

size_t payload_size(const VersionInfo &row) {
  std::vector<uint8_t> s = deciphered_stream(row);
  size_t n = 0;
  void *p = orvo_inflate_to_heap(s.data(), s.size(), &n, nullptr);
  orvo_free(p);
  return n;
}

// bible_load of one version on a fresh thread; only the call is timed.
void BM_Load(benchmark::State &state) {
  const VersionInfo &row = ORVO_BIBLE_VERSIONS[state.range(0)];
  state.SetLabel(row.id);
  for (auto _ : state) {
    double seconds = 0;
    int rc = -1;
    std::thread([&] {
      auto t0 = std::chrono::steady_clock::now();
      rc = bible_load(row.id);
      auto t1 = std::chrono::steady_clock::now();
      seconds = std::chrono::duration<double>(t1 - t0).count();
    }).join();
    if (rc != 0) {
      state.SkipWithError("bible_load failed");
      break;
    }
    state.SetIterationTime(seconds);
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)payload_size(row));
  state.counters["blob_MB"] = (double)row.blob_size / 1e6;
}
BENCHMARK(BM_Load)
    ->DenseRange(0, 38)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The cipher over a buffer the size of the kjv container.
void BM_AesPath(benchmark::State &state) {
  const VersionInfo &row = row_of("kjv");
  std::vector<uint8_t> data(row.blob_size - 16, 0x5a);
  int path = (int)state.range(0);
  state.SetLabel(path == 0 ? "portable" : "aes-ni");
  if (orvo_bible_aes128_ctr_xor_path(path, ORVO_BIBLE_AES_KEY, row.blob, data.data(), 16) != 0) {
    state.SkipWithError("path not available on this CPU");
    return;
  }
  for (auto _ : state) {
    orvo_bible_aes128_ctr_xor_path(path, ORVO_BIBLE_AES_KEY, row.blob, data.data(), data.size());
    benchmark::DoNotOptimize(data.data());
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)data.size());
}
BENCHMARK(BM_AesPath)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_AesOpenSsl(benchmark::State &state) {
  const VersionInfo &row = row_of("kjv");
  std::vector<uint8_t> data(row.blob_size - 16, 0x5a);
  EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
  for (auto _ : state) {
    int n = 0;
    EVP_EncryptInit_ex(ctx, EVP_aes_128_ctr(), nullptr, ORVO_BIBLE_AES_KEY, row.blob);
    EVP_EncryptUpdate(ctx, data.data(), &n, data.data(), (int)data.size());
    benchmark::DoNotOptimize(data.data());
  }
  EVP_CIPHER_CTX_free(ctx);
  state.SetLabel("openssl evp");
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)data.size());
}
BENCHMARK(BM_AesOpenSsl)->Unit(benchmark::kMillisecond);

// The two parts of a kjv load: deciphering the copy (the dispatching
// function, as the decoder calls it) and inflating the stream.
void BM_KjvDecipher(benchmark::State &state) {
  const VersionInfo &row = row_of("kjv");
  std::vector<uint8_t> copy(row.blob, row.blob + row.blob_size);
  for (auto _ : state) {
    orvo_bible_aes128_ctr_xor(ORVO_BIBLE_AES_KEY, row.blob, copy.data() + 16, copy.size() - 16);
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)(row.blob_size - 16));
}
BENCHMARK(BM_KjvDecipher)->Unit(benchmark::kMillisecond);

void BM_KjvInflate(benchmark::State &state) {
  const VersionInfo &row = row_of("kjv");
  std::vector<uint8_t> stream = deciphered_stream(row);
  size_t n = 0;
  for (auto _ : state) {
    void *p = orvo_inflate_to_heap(stream.data(), stream.size(), &n, nullptr);
    benchmark::DoNotOptimize(p);
    orvo_free(p);
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)n);
}
BENCHMARK(BM_KjvInflate)->Unit(benchmark::kMillisecond);

// A kjv load timed the same way as its parts (on this thread, record
// released after each run), for comparing with their sum.
void BM_KjvDecode(benchmark::State &state) {
  const VersionInfo &row = row_of("kjv");
  for (auto _ : state) {
    LoadedVersion v;
    memset(&v, 0, sizeof v);
    if (orvo_load_container(&row, &v) != 0) {
      state.SkipWithError("decode failed");
      break;
    }
    orvo_record_release(&v);
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)payload_size(row));
}
BENCHMARK(BM_KjvDecode)->Unit(benchmark::kMillisecond);

}  // namespace
