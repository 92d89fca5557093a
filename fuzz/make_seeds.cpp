// Writes the seed files that are too large to keep in the repository: real
// containers of the built-in versions (mode 0) and their payloads (mode 2).
//   fuzz_make_seeds DIR_DECODE
#include <stdio.h>

#include <string>

#include "catalogue.h"
#include "cipher.h"
#include "container.h"
#include "decode.h"
#include "heap.h"
#include "pack.h"

static void write_seed(const std::string &path, char mode, const void *p, size_t n) {
  FILE *f = fopen(path.c_str(), "wb");
  if (!f) return;
  fputc(mode, f);
  fwrite(p, 1, n, f);
  fclose(f);
}

int main(int argc, char **argv) {
  if (argc < 2) return 2;
  std::string dir = argv[1];
  // A tiny consistent payload: two books, three chapters (one empty), four verses.
  orvo_pack::RawTables t;
  t.books = {{1, 2}, {43, 1}};
  t.chapters = {{0, 2}, {2, 0}, {2, 2}};
  t.text = std::string("In the beginning\0And the earth\0Jesus wept.\0Amen.\0", 49);
  t.offsets = {0, 17, 31, 43};
  std::string tiny = orvo_pack::build_payload_raw(t);
  write_seed(dir + "/payload-tiny", 2, tiny.data(), tiny.size());
  static const uint8_t iv[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  std::string stream = orvo_pack::deflate_raw(tiny, 6);
  write_seed(dir + "/stream-tiny", 1, stream.data(), stream.size());
  std::string sealed = orvo_pack::seal(stream, ORVO_BIBLE_AES_KEY, iv);
  write_seed(dir + "/container-tiny", 0, sealed.data(), sealed.size());
  // The smallest built-in container, as stored and as its inflated payload.
  int best = 0;
  for (int i = 1; i < ORVO_BIBLE_VERSION_COUNT; i++)
    if (ORVO_BIBLE_VERSIONS[i].blob_size < ORVO_BIBLE_VERSIONS[best].blob_size) best = i;
  const VersionInfo &row = ORVO_BIBLE_VERSIONS[best];
  write_seed(dir + "/container-" + row.id, 0, row.blob, row.blob_size);
  std::string copy(reinterpret_cast<const char *>(row.blob), row.blob_size);
  orvo_bible_aes128_ctr_xor(ORVO_BIBLE_AES_KEY, row.blob, reinterpret_cast<uint8_t *>(&copy[16]),
                            copy.size() - 16);
  size_t n = 0;
  void *payload = orvo_inflate_to_heap(copy.data() + 16, copy.size() - 16, &n, nullptr);
  if (payload) {
    write_seed(dir + "/stream-" + row.id, 1, copy.data() + 16, copy.size() - 16);
    // A small payload: the first verses only would break the tables, so the
    // whole payload goes in; the fuzzer trims it.
    write_seed(dir + "/payload-" + row.id, 2, payload, n);
    orvo_free(payload);
  }
  return 0;
}
