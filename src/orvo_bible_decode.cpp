// Decoding of a version container: decipher a heap copy, inflate it, check
// the "BI01" payload and split it into the counts and six arrays of a
// record. Every fault has its own message; on any failure nothing stays
// allocated and the record is left as it was.
#include <string.h>

#include "orvo_bible_internal.h"

namespace {

constexpr size_t kIvSize = 16;
constexpr size_t kMinBlob = 34;
constexpr size_t kHeaderSize = 14;
constexpr uint32_t kMaxBooks = 82;
constexpr uint32_t kMaxVerses = 200000;
constexpr uint32_t kMaxChapters = 200000;

inline uint16_t rd16(const unsigned char *p) { return (uint16_t)(p[0] | (p[1] << 8)); }

inline uint32_t rd32(const unsigned char *p) {
  return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}

int fail(const char *msg) {
  orvo_bible_set_error(msg);
  return -1;
}

// The tables must describe the text they come with, so that readers can
// index without checks of their own: the books' chapter counts add up to C,
// every chapter lies inside the V verses, the offsets strictly increase and
// stay below T, and the byte before each next offset is a NUL.
bool tables_consistent(const LoadedVersion &v) {
  uint64_t chapters = 0;
  for (int s = 0; s < v.book_count; s++) chapters += v.chapters_per_book[s];
  if (chapters != (uint64_t)v.chapter_count) return false;
  for (int k = 0; k < v.chapter_count; k++) {
    if ((uint64_t)v.chapter_first_verse[k] + v.chapter_verse_count[k] > (uint64_t)v.verse_count)
      return false;
  }
  const uint32_t *off = v.verse_offsets;  // off[V] is T
  for (int i = 0; i < v.verse_count; i++) {
    if (off[i] >= off[i + 1] || off[i + 1] > off[v.verse_count]) return false;
    if (v.text[off[i + 1] - 1] != '\0') return false;
  }
  return true;
}

}  // namespace

extern "C" int orvo_bible_decode_blob(const unsigned char *blob, size_t length,
                                      LoadedVersion *record) {
  // 1. size
  if (!blob || length < kMinBlob) return fail("bible_load: blob too small");

  // 2. a copy to decipher in place; the stored blob is read-only
  unsigned char *copy = static_cast<unsigned char *>(orvo_malloc(length));
  if (!copy) return fail("bible_load: out of memory");
  memcpy(copy, blob, length);

  // 3. decipher behind the IV
  orvo_bible_aes128_ctr_xor(ORVO_BIBLE_AES_KEY, copy, copy + kIvSize, length - kIvSize);

  // 4. inflate; the copy goes whatever the outcome
  size_t plen = 0;
  unsigned char *p =
      static_cast<unsigned char *>(orvo_inflate_to_heap(copy + kIvSize, length - kIvSize, &plen));
  orvo_free(copy);
  if (!p) return fail("bible_load: decompress failed (corrupt blob)");

  // 5. magic
  if (plen < 18 || memcmp(p, "BI01", 4) != 0) {
    orvo_free(p);
    return fail("bible_load: bad magic");
  }

  // 6. counts
  const uint32_t B = rd16(p + 4);
  const uint32_t V = rd32(p + 6);
  const uint32_t C = rd32(p + 10);
  if (B == 0 || B > kMaxBooks || V == 0 || V > kMaxVerses || C == 0 || C > kMaxChapters) {
    orvo_free(p);
    return fail("bible_load: implausible counts");
  }

  // 7. everything up to the end of the verse offset table (bounded counts:
  // the sum cannot overflow)
  const uint64_t books_at = kHeaderSize;
  const uint64_t chapters_at = books_at + 4ull * B;
  const uint64_t tlen_at = chapters_at + 8ull * C;
  const uint64_t offsets_at = tlen_at + 4;
  const uint64_t text_at = offsets_at + 4ull * V;
  if ((uint64_t)plen < text_at) {
    orvo_free(p);
    return fail("bible_load: truncated blob");
  }

  // 8. the integer arrays
  LoadedVersion v;
  memset(&v, 0, sizeof v);
  v.book_count = (int)B;
  v.verse_count = (int)V;
  v.chapter_count = (int)C;
  v.book_numbers = static_cast<uint16_t *>(orvo_malloc(B * sizeof(uint16_t)));
  v.chapters_per_book =
      v.book_numbers ? static_cast<uint16_t *>(orvo_malloc(B * sizeof(uint16_t))) : nullptr;
  v.chapter_first_verse =
      v.chapters_per_book ? static_cast<uint32_t *>(orvo_malloc(C * sizeof(uint32_t))) : nullptr;
  v.chapter_verse_count =
      v.chapter_first_verse ? static_cast<uint32_t *>(orvo_malloc(C * sizeof(uint32_t))) : nullptr;
  v.verse_offsets = v.chapter_verse_count
                        ? static_cast<uint32_t *>(orvo_malloc(((size_t)V + 1) * sizeof(uint32_t)))
                        : nullptr;
  if (!v.verse_offsets) {
    orvo_free(p);
    orvo_release_version(&v);
    return fail("bible_load: out of memory");
  }

  // 9. book and chapter tables
  for (uint32_t s = 0; s < B; s++) {
    v.book_numbers[s] = rd16(p + books_at + 4 * s);
    v.chapters_per_book[s] = rd16(p + books_at + 4 * s + 2);
  }
  for (uint32_t k = 0; k < C; k++) {
    v.chapter_first_verse[k] = rd32(p + chapters_at + 8 * k);
    v.chapter_verse_count[k] = rd32(p + chapters_at + 8 * k + 4);
  }

  // 10. the text block must be whole
  const uint32_t T = rd32(p + tlen_at);
  if ((uint64_t)plen < text_at + T) {
    orvo_free(p);
    orvo_release_version(&v);
    return fail("bible_load: truncated data");
  }

  // 11. verse offsets
  for (uint32_t i = 0; i < V; i++) v.verse_offsets[i] = rd32(p + offsets_at + 4 * i);

  // 12. text
  v.text = static_cast<char *>(orvo_malloc((size_t)T + 1));
  if (!v.text) {
    orvo_free(p);
    orvo_release_version(&v);
    return fail("bible_load: out of memory");
  }

  // 13. text block and the closing entries
  memcpy(v.text, p + text_at, T);
  v.text[T] = '\0';
  v.verse_offsets[V] = T;

  // 14. the payload is done with; the arrays go to the record
  orvo_free(p);
  if (!tables_consistent(v)) {
    orvo_release_version(&v);
    return fail("bible_load: inconsistent tables");
  }
  record->book_count = v.book_count;
  record->verse_count = v.verse_count;
  record->chapter_count = v.chapter_count;
  record->book_numbers = v.book_numbers;
  record->chapters_per_book = v.chapters_per_book;
  record->chapter_first_verse = v.chapter_first_verse;
  record->chapter_verse_count = v.chapter_verse_count;
  record->verse_offsets = v.verse_offsets;
  record->text = v.text;
  return 0;
}
