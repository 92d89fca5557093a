// The cross-reference table: its layout and its bit codes, shared by the
// build-time generator (tools/xrefs/), which writes it as a constant table of
// the reader library, and the reader, which reads it where it lies.
//
// Verses are numbered by a dense index over books 1-66 in canonical order
// (Genesis 1:1 is 0): the King James numbering, with the verses the data
// numbers past the end of a King James chapter (3 John 1:15) after that
// chapter's last verse. A chapter is numbered 0.. the same way.
//
// Forward: for each verse, the pairs that start from it, strongest first:
//   n                  gamma(n), n >= 1 (a verse without pairs has no bits)
//   first votes        gamma(votes + vote_bias)
//   each pair i:       [i > 0] gamma(votes[i-1] - votes[i] + 1)
//                      target start: with the same votes as pair i-1, the
//                      distance from its start, exp-Golomb of order
//                      XREF_GAP_K; else XREF_ID_BITS bits of the verse index
//                      gamma(target end - target start + 1)
// Pairs with equal votes come in canonical order of their targets (start,
// then end), so those distances are never negative.
//
// Reverse: for each chapter, the verses that have a pair whose target touches
// the chapter, ascending: gamma(n), then each verse's distance past the one
// before (the first from -1), less one, exp-Golomb of order
// xref_rice_k(ids, n).
//
// Bits are read from 64-bit words, least significant bit first. gamma(x),
// x >= 1: floor(log2 x) zero bits, a one, then x's bits below its highest.
#ifndef ORVO_READER_XREFS_TABLE_H
#define ORVO_READER_XREFS_TABLE_H

#include <stddef.h>
#include <stdint.h>

enum {
  XREF_ID_BITS = 15,     // bits of a verse index (31,103 verses)
  XREF_GAP_K = 9,        // order of the distance between equal-vote targets
  XREF_BLOCK = 16,       // verses per block of the forward offsets
  XREF_MOST_FROM = 128,  // the most pairs from one verse (the data has 97)
};

// A verse the data numbers past the end of a King James chapter, and the
// King James verse that holds its text (3 John 1:15 in 1:14).
typedef struct XrefPastEnd {
  uint16_t id;      // its index
  uint16_t kjv_id;  // the index of the King James verse
} XrefPastEnd;

typedef struct XrefTable {
  uint32_t ids;                   // verses indexed
  uint32_t chapters;              // chapters of books 1-66
  uint32_t pairs;                 // pairs held
  int32_t vote_bias;              // 1 - the lowest votes
  const uint64_t *forward;        // the forward lists' bits (two words of padding)
  const uint32_t *forward_block;  // [ids / XREF_BLOCK + 1]: bit offset of each block
  const uint16_t *forward_rel;    // [ids + 1]: offset of each verse's list past its block's
  const uint64_t *reverse;        // the reverse lists' bits (two words of padding)
  const uint32_t *reverse_start;  // [chapters + 1]: bit offset of each chapter's list
  const uint16_t *chapter_first;  // [chapters + 1]: the first verse index of each chapter
  const uint16_t *book_chapter;   // [67]: the first chapter index of each book 1-66, then chapters
  const uint8_t *chapter_book;    // [chapters]: the book 1-66 of each chapter
  const uint16_t *block_chapter;  // [ids / XREF_BLOCK + 1]: the chapter of each block's first verse
  const XrefPastEnd *past_end;
  uint32_t past_end_count;
} XrefTable;

// The generated table (generated/crossrefs_table.cpp).
extern const XrefTable xref_table;

// The order of the exp-Golomb code of a reverse list of n verses out of ids:
// about log2 of the mean distance.
static inline unsigned xref_rice_k(uint32_t ids, uint32_t n) {
  uint32_t mean = ids / (n + 1);
  unsigned k = 0;
  while (k < 16 && (2u << k) <= mean) k++;
  return k;
}

// ---- reading bits ---------------------------------------------------------

typedef struct XrefBits {
  const uint64_t *w;
  uint64_t pos;
} XrefBits;

// The 64 bits from pos on (the words end with two of padding).
static inline uint64_t xref_peek(const uint64_t *w, uint64_t pos) {
  const uint64_t i = pos >> 6;
  const unsigned s = (unsigned)(pos & 63);
  return s ? (w[i] >> s) | (w[i + 1] << (64 - s)) : w[i];
}

static inline uint32_t xref_read(XrefBits *b, unsigned n) {  // n <= 32
  const uint64_t x = xref_peek(b->w, b->pos);
  b->pos += n;
  return (uint32_t)(x & ((UINT64_C(1) << n) - 1));
}

static inline uint32_t xref_gamma(XrefBits *b) {
  const uint64_t x = xref_peek(b->w, b->pos);
  const unsigned z = (unsigned)__builtin_ctzll(x | (UINT64_C(1) << 63));
  b->pos += 2 * z + 1;
  return (UINT32_C(1) << z) | (uint32_t)((x >> (z + 1)) & ((UINT64_C(1) << z) - 1));
}

static inline uint32_t xref_expg(XrefBits *b, unsigned k) {
  const uint32_t q = xref_gamma(b) - 1;
  return (q << k) | xref_read(b, k);
}

#endif
