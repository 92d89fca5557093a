// The packed postings of one word: every place it stands, as verses and,
// per verse, its positions in it.
//
// A word's postings are a few numbers and blocks of at most
// POSTINGS_BLOCK verses:
//
//   varint  verses * 2 + 1   the verses that hold the word, and when the
//   varint  places - verses  word stands more than once in one of them its
//                            places beyond one a verse (or verses * 2 only)
//   skip    (blocks - 1) x { u32 last verse before the block,
//                            u32 byte offset of the block from block 0 }
//   blocks
//
// and each block, with its three widths in bits in a 16-bit header (verse
// gaps 6 bits, counts 5, positions 5), packed low bit first:
//
//   the verse gaps   (verse - previous verse - 1; previous of the first -1)
//   the counts - 1   (places of the word in each verse)
//   the positions    (per verse: the first, then each minus the last - 1)
//
// each rounded up to whole bytes. A reader needs POSTINGS_PAD readable
// bytes after the last block (the decoder loads 8 bytes at a time). A
// block is found from a verse by a binary search of the skip table, so a
// word with many places is read only where it is asked.
#ifndef ORVO_READER_POSTINGS_H
#define ORVO_READER_POSTINGS_H

#include <stddef.h>
#include <stdint.h>

#include <vector>

enum { POSTINGS_BLOCK = 128, POSTINGS_PAD = 8 };

// Varints: 7 bits a byte, low first, the high bit set on all but the last.
void postings_put_varint(uint32_t v, std::vector<uint8_t> *out);
uint32_t postings_get_varint(const uint8_t **p);

// Room postings_encode reuses from one word to the next.
struct PostingsScratch {
  std::vector<uint32_t> verse, start, gaps, counts, pos;
};

// Appends to out the postings of a word standing at positions[0 .. n) of
// verses[0 .. n) (in verse then position order, positions < 65,536).
void postings_encode(const uint32_t *verses, const uint16_t *positions, size_t n,
                     std::vector<uint8_t> *out, PostingsScratch *scratch);

// A reader of one word's postings, one block decoded at a time.
struct PostingsCursor {
  const uint8_t *skip = nullptr;   // the skip table
  const uint8_t *first = nullptr;  // block 0
  uint32_t verses = 0;             // that hold the word
  uint32_t places = 0;
  uint32_t blocks = 0;
  uint32_t block = UINT32_MAX;  // decoded, or none
  uint32_t count = 0;           // verses of the decoded block
  uint32_t verse[POSTINGS_BLOCK];
  uint32_t at[POSTINGS_BLOCK + 1];  // the places of verse[i] are [at[i], at[i + 1]) of the block's
  uint32_t decoded = 0;             // verse[] and at[] are read up to here
  const uint8_t *gaps = nullptr;    // packed verse gaps, counts and positions of the block
  const uint8_t *counts = nullptr;
  const uint8_t *pos = nullptr;
  unsigned gap_width = 0, count_width = 0, pos_width = 0;
  std::vector<uint16_t> buf;  // the positions of one verse, decoded
};

// Opens the postings at data (verses and places are read now).
void postings_open(const uint8_t *data, PostingsCursor *c);

// Moves to block b (< c->blocks): its verses are read as they are asked.
void postings_block(PostingsCursor *c, uint32_t b);

// Reads verse[] and at[] of the block up to index i (exclusive).
void postings_read(PostingsCursor *c, uint32_t i);

// Whether the word stands at position p of verse v. Calls must come in
// ascending verse order (each moves the cursor on, never back).
bool postings_has(PostingsCursor *c, uint32_t v, uint32_t p);

// The positions of the word in verse v, into c->buf; their count (0 when
// it is not there). Calls come in ascending verse order, as postings_has's.
uint32_t postings_find(PostingsCursor *c, uint32_t v);

// The positions of verse i of the decoded block, into c->buf; their count.
uint32_t postings_positions(PostingsCursor *c, uint32_t i);

// Calls f(verse, positions, count) for each verse of the word, in order.
template <class F>
void postings_each(PostingsCursor *c, F f) {
  for (uint32_t b = 0; b < c->blocks; b++) {
    postings_block(c, b);
    postings_read(c, c->count);
    for (uint32_t i = 0; i < c->count; i++) {
      const uint32_t n = postings_positions(c, i);
      f(c->verse[i], c->buf.data(), n);
    }
  }
}

// Calls f(verse, places in it) for each verse of the word, in order.
template <class F>
void postings_each_count(PostingsCursor *c, F f) {
  for (uint32_t b = 0; b < c->blocks; b++) {
    postings_block(c, b);
    postings_read(c, c->count);
    for (uint32_t i = 0; i < c->count; i++) f(c->verse[i], c->at[i + 1] - c->at[i]);
  }
}

// Calls f(verse) for each verse of the word, in order.
template <class F>
void postings_each_verse(PostingsCursor *c, F f) {
  for (uint32_t b = 0; b < c->blocks; b++) {
    postings_block(c, b);
    postings_read(c, c->count);
    for (uint32_t i = 0; i < c->count; i++) f(c->verse[i]);
  }
}

#endif
