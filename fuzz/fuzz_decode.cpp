// Containers through orvo_decode_container. The first input byte picks the
// layer the fuzzer writes, so that it reaches the payload checks too:
//   0: the whole container as stored (IV and ciphertext);
//   1: the DEFLATE stream, enciphered here under the library's key;
//   2: the payload itself, compressed and enciphered here.
#include <stdint.h>
#include <string.h>

#include <string>

#include "container.h"
#include "decode.h"
#include "record.h"
#include "pack.h"
#include "fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1) return 0;
  std::string body(reinterpret_cast<const char *>(data + 1), size - 1);
  static const uint8_t iv[16] = {0x0f, 0x1e, 0x2d, 0x3c, 0x4b, 0x5a, 0x69, 0x78,
                                 0x87, 0x96, 0xa5, 0xb4, 0xc3, 0xd2, 0xe1, 0xf0};
  std::string blob;
  switch (data[0] % 3) {
    case 0: blob = body; break;
    case 1: blob = orvo_pack::seal(body, ORVO_BIBLE_AES_KEY, iv); break;
    default: blob = orvo_pack::seal(orvo_pack::deflate_raw(body, 1), ORVO_BIBLE_AES_KEY, iv); break;
  }
  LoadedVersion rec;
  memset(&rec, 0xAB, sizeof rec);
  LoadedVersion before = rec;
  int r = orvo_decode_container(reinterpret_cast<const unsigned char *>(blob.data()), blob.size(),
                                &rec);
  if (r == 0) {
    // A decoded record is consistent: the books' chapters add up, every
    // chapter lies inside the verses and every verse inside the text, ended
    // by a NUL.
    long chapters = 0;
    for (int s = 0; s < rec.book_count; s++) chapters += rec.chapters_per_book[s];
    if (chapters != rec.chapter_count) __builtin_trap();
    for (int k = 0; k < rec.chapter_count; k++)
      if ((uint64_t)rec.chapter_first_verse[k] + rec.chapter_verse_count[k] >
          (uint64_t)rec.verse_count)
        __builtin_trap();
    const uint32_t t = rec.verse_offsets[rec.verse_count];
    for (int i = 0; i < rec.verse_count; i++) {
      if (rec.verse_offsets[i] >= rec.verse_offsets[i + 1] || rec.verse_offsets[i + 1] > t)
        __builtin_trap();
      if (rec.text[rec.verse_offsets[i + 1] - 1] != '\0') __builtin_trap();
    }
    if (rec.text[t] != '\0') __builtin_trap();
    orvo_record_release(&rec);
  } else if (memcmp(&rec, &before, sizeof rec) != 0) {
    __builtin_trap();
  }
  return 0;
}
