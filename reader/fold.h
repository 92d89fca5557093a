// Folding of UTF-8 text for search: Unicode full case folding, removal of
// combining marks after canonical decomposition, and composition to NFC, all
// by utf8proc.
//
// Text is folded one extended grapheme cluster at a time, so every byte of
// the folded text belongs to exactly one cluster of the source and a range
// of folded bytes maps back to a range of whole source characters. A memo
// per flag set keeps the fold of each cluster already seen (a version has a
// few thousand distinct ones), and runs of ASCII take a path of their own.
// Invalid UTF-8 reads as U+FFFD, one for each bad byte.
#ifndef ORVO_READER_FOLD_H
#define ORVO_READER_FOLD_H

#include <stddef.h>
#include <stdint.h>

// The flag bits of a fold; the same values as ORVO_READER_CASE and
// ORVO_READER_MARKS. A fold without either still composes to NFC.
enum : unsigned {
  FOLD_CASE = 0x1u,   // full case folding
  FOLD_MARKS = 0x2u,  // every combining mark removed (Mn, Mc, Me)
  FOLD_FLAG_SETS = 4
};

// A growable byte buffer; zero-initialise, release with fold_buf_free().
struct FoldBuf {
  char *data;
  size_t len;
  size_t cap;
};

// Makes room for `extra` more bytes. 0, or -1 when out of memory (the buffer
// is unchanged).
int fold_buf_reserve(FoldBuf *b, size_t extra);

// Releases the bytes and zeroes the buffer.
void fold_buf_free(FoldBuf *b);

// The folds already computed for one flag set. Opaque.
struct FoldMemo;

// A new, empty memo for flags (FOLD_CASE | FOLD_MARKS bits only), or null
// when out of memory.
FoldMemo *fold_memo_new(unsigned flags);

// Releases a memo; null is allowed.
void fold_memo_free(FoldMemo *memo);

// The flags of a memo.
unsigned fold_memo_flags(const FoldMemo *memo);

// Appends the fold of the n bytes at s to out. Returns 0, or -1 when out of
// memory (out then holds a prefix of the fold; its earlier bytes are kept).
// A memo that cannot grow keeps working without remembering.
int fold_append(FoldMemo *memo, const char *s, size_t n, FoldBuf *out);

// Where one grapheme cluster of a source begins, and where its fold begins.
struct FoldSpan {
  uint32_t src;
  uint32_t dst;
};

// A growable list of spans; zero-initialise, release with fold_spans_free().
struct FoldSpans {
  FoldSpan *items;
  size_t count;
  size_t cap;
};

void fold_spans_free(FoldSpans *spans);

// Folds the n bytes at s (n < 4 GiB) into out (replacing its contents) and
// lists the clusters in spans (replacing its contents): one span per cluster
// in order, then a closing span {n, out->len}. Returns 0, or -1 when out of
// memory.
int fold_with_spans(FoldMemo *memo, const char *s, size_t n, FoldBuf *out, FoldSpans *spans);

// The same for the clusters that make up the first `until` folded bytes: it
// stops at the first cluster boundary at or past them (or at n) and closes
// the spans with {that boundary, out->len}. What fold_source_range gives for
// a range ending at or before `until` is what the whole fold would give, at
// the cost of folding only the prefix (a hit's matches, not its whole verse).
int fold_prefix_with_spans(FoldMemo *memo, const char *s, size_t n, size_t until, FoldBuf *out,
                           FoldSpans *spans);

// The source range [*src_start, *src_end) of whole clusters that covers the
// folded range [start, end) (start < end <= folded length): from the start
// of the cluster whose fold holds byte start to the end of the cluster whose
// fold holds byte end - 1.
void fold_source_range(const FoldSpans *spans, size_t start, size_t end, size_t *src_start,
                       size_t *src_end);

// ---- character classes of folded text (valid UTF-8) ----

// (The classes of code points, and decoding, are unicode.h's.)

// The code point that ends right before pos in t (pos > 0), reading back
// no further than t.
int32_t fold_cp_before(const char *t, size_t pos);

// The code point that starts at pos in t[0 .. end) (pos < end).
int32_t fold_cp_at(const char *t, size_t pos, size_t end);

#endif  // ORVO_READER_FOLD_H
