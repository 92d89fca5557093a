// Decoding of a version container (layout in container.h): decipher a heap
// copy, inflate it, check the payload and split it into the counts and six
// arrays of a record. Every fault has its own message; on any failure
// nothing stays allocated and the record is left as it was.
#include "decode.h"

#include <string.h>

#include "cipher.h"
#include "container.h"
#include "context.h"
#include "heap.h"
#include "messages.h"

namespace {

constexpr size_t kIvSize = ORVO_CONTAINER_IV_SIZE;
constexpr size_t kMinBlob = ORVO_CONTAINER_MIN_SIZE;
constexpr size_t kHeaderSize = ORVO_PAYLOAD_HEADER_SIZE;
constexpr uint32_t kMaxBooks = ORVO_CONTAINER_MAX_BOOKS;
constexpr uint32_t kMaxVerses = ORVO_CONTAINER_MAX_VERSES;
constexpr uint32_t kMaxChapters = ORVO_CONTAINER_MAX_CHAPTERS;

int fail(const char *msg) {
  orvo_set_error(msg);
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

extern "C" int orvo_decode_container(const unsigned char *blob, size_t length,
                                     LoadedVersion *record) {
  // 1. size
  if (!blob || length < kMinBlob) return fail(ORVO_MSG_LOAD_TOO_SMALL);

  // 2. a copy to decipher in place; the stored blob is read-only
  unsigned char *copy = static_cast<unsigned char *>(orvo_malloc(length));
  if (!copy) return fail(ORVO_MSG_LOAD_OOM);
  memcpy(copy, blob, length);

  // 3. decipher behind the IV
  orvo_bible_aes128_ctr_xor(ORVO_BIBLE_AES_KEY, copy, copy + kIvSize, length - kIvSize);

  // 4. inflate; the copy goes whatever the outcome
  size_t plen = 0;
  unsigned char *p =
      static_cast<unsigned char *>(orvo_inflate_to_heap(copy + kIvSize, length - kIvSize, &plen));
  orvo_free(copy);
  if (!p) return fail(ORVO_MSG_LOAD_CORRUPT);

  // 5. magic
  if (plen < ORVO_PAYLOAD_MIN_SIZE ||
      memcmp(p, ORVO_CONTAINER_MAGIC, ORVO_PAYLOAD_MAGIC_SIZE) != 0) {
    orvo_free(p);
    return fail(ORVO_MSG_LOAD_BAD_MAGIC);
  }

  // 6. counts
  const uint32_t B = orvo_read_le16(p + 4);
  const uint32_t V = orvo_read_le32(p + 6);
  const uint32_t C = orvo_read_le32(p + 10);
  if (B == 0 || B > kMaxBooks || V == 0 || V > kMaxVerses || C == 0 || C > kMaxChapters) {
    orvo_free(p);
    return fail(ORVO_MSG_LOAD_BAD_COUNTS);
  }

  // 7. everything up to the end of the verse offset table (bounded counts:
  // the sum cannot overflow)
  const uint64_t books_at = kHeaderSize;
  const uint64_t chapters_at = books_at + (uint64_t)ORVO_PAYLOAD_BOOK_SIZE * B;
  const uint64_t tlen_at = chapters_at + (uint64_t)ORVO_PAYLOAD_CHAPTER_SIZE * C;
  const uint64_t offsets_at = tlen_at + 4;
  const uint64_t text_at = offsets_at + 4ull * V;
  if ((uint64_t)plen < text_at) {
    orvo_free(p);
    return fail(ORVO_MSG_LOAD_TRUNCATED_BLOB);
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
    orvo_record_release(&v);
    return fail(ORVO_MSG_LOAD_OOM);
  }

  // 9. book and chapter tables
  for (uint32_t s = 0; s < B; s++) {
    const unsigned char *row = p + books_at + ORVO_PAYLOAD_BOOK_SIZE * s;
    v.book_numbers[s] = orvo_read_le16(row);
    v.chapters_per_book[s] = orvo_read_le16(row + 2);
  }
  for (uint32_t k = 0; k < C; k++) {
    const unsigned char *row = p + chapters_at + ORVO_PAYLOAD_CHAPTER_SIZE * k;
    v.chapter_first_verse[k] = orvo_read_le32(row);
    v.chapter_verse_count[k] = orvo_read_le32(row + 4);
  }

  // 10. the text block must be whole
  const uint32_t T = orvo_read_le32(p + tlen_at);
  if ((uint64_t)plen < text_at + T) {
    orvo_free(p);
    orvo_record_release(&v);
    return fail(ORVO_MSG_LOAD_TRUNCATED_DATA);
  }

  // 11. verse offsets
  for (uint32_t i = 0; i < V; i++) v.verse_offsets[i] = orvo_read_le32(p + offsets_at + 4 * i);

  // 12. text
  v.text = static_cast<char *>(orvo_malloc((size_t)T + 1));
  if (!v.text) {
    orvo_free(p);
    orvo_record_release(&v);
    return fail(ORVO_MSG_LOAD_OOM);
  }

  // 13. text block and the closing entries
  memcpy(v.text, p + text_at, T);
  v.text[T] = '\0';
  v.verse_offsets[V] = T;

  // 14. the payload is done with; the arrays go to the record
  orvo_free(p);
  if (!tables_consistent(v)) {
    orvo_record_release(&v);
    return fail(ORVO_MSG_LOAD_INCONSISTENT);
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
