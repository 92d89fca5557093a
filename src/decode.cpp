// Decoding of a version container (layout in container.h): check it against its recorded CRC,
// decipher it, inflate it straight into the record's one heap block, check
// the "BI01" payload and rearrange its tables in place into the record's
// arrays. Every fault has its own message; on any failure nothing stays
// allocated and the record is left as it was.
//
// The block holds, from a 16-byte boundary on, what the payload held in the
// same bytes: the 14-byte header (two bytes of lead before it put what
// follows on 4-byte boundaries), then the book numbers and chapter counts
// (u16 each), the chapters' first verses and verse counts (u32 each), the
// V + 1 verse offsets (the last is the text length) and the text, closed by
// a NUL. The payload's tables are interleaved and its offsets lack the last
// entry, so they are unshuffled and moved down by the 4 bytes of the text
// length in place; the text does not move.
#include "decode.h"

#include <string.h>

#include <algorithm>

#include <libdeflate.h>

#include "cipher.h"
#include "container.h"
#include "context.h"
#include "heap.h"
#include "messages.h"

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "the record's arrays are the payload's little-endian tables in place");

namespace {

constexpr size_t kIvSize = ORVO_CONTAINER_IV_SIZE;
constexpr size_t kMinBlob = ORVO_CONTAINER_MIN_SIZE;
constexpr size_t kHeaderSize = ORVO_PAYLOAD_HEADER_SIZE;
constexpr size_t kLead = 2;  // payload byte 14 on a 16-byte boundary
constexpr uint32_t kMaxBooks = ORVO_CONTAINER_MAX_BOOKS;
constexpr uint32_t kMaxVerses = ORVO_CONTAINER_MAX_VERSES;
constexpr uint32_t kMaxChapters = ORVO_CONTAINER_MAX_CHAPTERS;
static_assert(kHeaderSize + kLead == 16, "the tables start on a 16-byte boundary");

int fail(const char *msg) {
  orvo_set_error(msg);
  return -1;
}

int fail_free(void *block, const char *msg) {
  orvo_free(block);
  return fail(msg);
}

inline size_t align16(size_t n) { return (n + 15) & ~(size_t)15; }

// (a0 b0 a1 b1 ... ) into (a0 a1 ... b0 b1 ...), n pairs, in place: each
// half is split, then the first half's b's and the second half's a's swap
// places by a rotation. O(n log n) moves, no memory.
void unshuffle(uint32_t *x, size_t n) {
  if (n < 2) return;
  size_t h = n / 2;
  unshuffle(x, h);
  unshuffle(x + 2 * h, n - h);
  std::rotate(x + h, x + 2 * h, x + 2 * h + (n - h));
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

// Checks the payload of plen bytes at block + kLead and turns it into the
// record's arrays in place. The block has room for one byte after the
// payload. On failure the block is released.
int arrange(unsigned char *block, size_t plen, LoadedVersion *record) {
  unsigned char *p = block + kLead;
  if (plen < ORVO_PAYLOAD_MIN_SIZE || memcmp(p, ORVO_CONTAINER_MAGIC, ORVO_PAYLOAD_MAGIC_SIZE) != 0)
    return fail_free(block, ORVO_MSG_LOAD_BAD_MAGIC);

  const uint32_t B = orvo_read_le16(p + 4);
  const uint32_t V = orvo_read_le32(p + 6);
  const uint32_t C = orvo_read_le32(p + 10);
  if (B == 0 || B > kMaxBooks || V == 0 || V > kMaxVerses || C == 0 || C > kMaxChapters)
    return fail_free(block, ORVO_MSG_LOAD_BAD_COUNTS);

  // Everything up to the end of the verse offset table (bounded counts: the
  // sum cannot overflow), then the whole text block.
  const size_t books_at = kHeaderSize;
  const size_t chapters_at = books_at + ORVO_PAYLOAD_BOOK_SIZE * (size_t)B;
  const size_t tlen_at = chapters_at + ORVO_PAYLOAD_CHAPTER_SIZE * (size_t)C;
  const size_t offsets_at = tlen_at + 4;
  const size_t text_at = offsets_at + 4 * (size_t)V;
  if (plen < text_at) return fail_free(block, ORVO_MSG_LOAD_TRUNCATED_BLOB);
  const uint32_t T = orvo_read_le32(p + tlen_at);
  if ((uint64_t)plen < (uint64_t)text_at + T) return fail_free(block, ORVO_MSG_LOAD_TRUNCATED_DATA);

  // Books: (number, chapters) pairs into the numbers, then the counts.
  uint16_t *books = reinterpret_cast<uint16_t *>(p + books_at);
  uint16_t pairs[2 * kMaxBooks];
  memcpy(pairs, books, 4 * (size_t)B);
  for (uint32_t s = 0; s < B; s++) {
    books[s] = pairs[2 * s];
    books[B + s] = pairs[2 * s + 1];
  }
  // Chapters: (first verse, verse count) pairs likewise.
  uint32_t *chapters = reinterpret_cast<uint32_t *>(p + chapters_at);
  unshuffle(chapters, C);
  // Verse offsets: down over the text length, which becomes the last entry.
  uint32_t *offsets = reinterpret_cast<uint32_t *>(p + tlen_at);
  memmove(offsets, p + offsets_at, 4 * (size_t)V);
  offsets[V] = T;
  char *text = reinterpret_cast<char *>(p + text_at);
  text[T] = '\0';

  LoadedVersion v;
  memset(&v, 0, sizeof v);
  v.block = block;
  v.book_count = (int)B;
  v.verse_count = (int)V;
  v.chapter_count = (int)C;
  v.book_numbers = books;
  v.chapters_per_book = books + B;
  v.chapter_first_verse = chapters;
  v.chapter_verse_count = chapters + C;
  v.verse_offsets = offsets;
  v.text = text;
  if (!tables_consistent(v)) return fail_free(block, ORVO_MSG_LOAD_INCONSISTENT);
  record->block = v.block;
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

const char *const kCorrupt = ORVO_MSG_LOAD_CORRUPT;
const char *const kNoMem = ORVO_MSG_LOAD_OOM;

// Payload size unknown: decipher a copy, inflate it into a growing buffer,
// copy the payload into a block of its size.
int decode_unsized(const unsigned char *blob, size_t length, LoadedVersion *record) {
  const size_t S = length - kIvSize;
  unsigned char *copy = static_cast<unsigned char *>(orvo_malloc(S));
  if (!copy) return fail(kNoMem);
  memcpy(copy, blob + kIvSize, S);
  orvo_bible_aes128_ctr_xor(ORVO_BIBLE_AES_KEY, blob, copy, S);
  size_t plen = 0;
  int status = ORVO_INFLATE_CORRUPT;
  void *p = orvo_inflate_to_heap(copy, S, &plen, &status);
  orvo_free(copy);
  if (!p) return fail(status == ORVO_INFLATE_NOMEM ? kNoMem : kCorrupt);
  unsigned char *block = static_cast<unsigned char *>(orvo_malloc(kLead + plen + 1));
  if (!block) {
    orvo_free(p);
    return fail(kNoMem);
  }
  memcpy(block + kLead, p, plen);
  orvo_free(p);
  return arrange(block, plen, record);
}

}  // namespace

extern "C" int orvo_decode_container_sized(const unsigned char *blob, size_t length,
                                           size_t payload_size, LoadedVersion *record) {
  if (!blob || length < kMinBlob) return fail(ORVO_MSG_LOAD_TOO_SMALL);
  if (payload_size == 0) return decode_unsized(blob, length, record);
  const size_t S = length - kIvSize;
  const size_t P = payload_size;
  if (P > SIZE_MAX / 4 || S > SIZE_MAX / 4) return fail(kNoMem);

  // One block: the payload (with its lead and closing NUL), and behind it
  // the deciphered stream, which the inflater reads while it writes the
  // payload in front of it; the stream's part is given back afterwards.
  const size_t keep = kLead + P + 1;
  const size_t stream_at = align16(keep);
  unsigned char *block = static_cast<unsigned char *>(orvo_malloc_large(stream_at + S));
  if (!block) return fail(kNoMem);
  unsigned char *stream = block + stream_at;
  memcpy(stream, blob + kIvSize, S);
  orvo_bible_aes128_ctr_xor(ORVO_BIBLE_AES_KEY, blob, stream, S);
  int st = orvo_inflate_exact(stream, S, block + kLead, P);
  if (st != ORVO_INFLATE_OK) return fail_free(block, st == ORVO_INFLATE_NOMEM ? kNoMem : kCorrupt);
  block = static_cast<unsigned char *>(orvo_shrink(block, keep));
  return arrange(block, P, record);
}

extern "C" int orvo_decode_container(const unsigned char *blob, size_t length,
                                     LoadedVersion *record) {
  return orvo_decode_container_sized(blob, length, 0, record);
}

extern "C" int orvo_load_container(const VersionInfo *row, LoadedVersion *record) {
  if (!row->blob || row->blob_size < kMinBlob) return fail(ORVO_MSG_LOAD_TOO_SMALL);
  if (libdeflate_crc32(0, row->blob, (size_t)row->blob_size) != row->crc32) return fail(kCorrupt);
  return orvo_decode_container_sized(row->blob, (size_t)row->blob_size, (size_t)row->payload_size,
                                     record);
}
