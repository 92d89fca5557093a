// The word index of a folded copy, for the search language: the copy's text
// cut into words, a sorted dictionary of the distinct words, and for each
// word its postings, every place it stands as (verse ordinal, word position
// in the verse), in verse then position order, packed (postings.h).
//
// A word is a run of letters, marks and numbers (unicode.h's word
// characters), except that a character of a script written without blanks
// (uni_is_own_word: Han, kana) is a word of its own, so a run of them is a
// phrase of characters. Everything else (blanks, punctuation, brackets)
// only separates words.
//
// Indexes of built-in versions are kept per process, one per version and
// flag set, built on first use from the process's folded copy (reader/once.h)
// and read immutably by every thread; the current version (an import) gets
// one of its own each call.
#ifndef ORVO_READER_WORD_INDEX_H
#define ORVO_READER_WORD_INDEX_H

#include <stddef.h>
#include <stdint.h>

#include "folded.h"
#include "postings.h"

// The most words of one verse that are indexed (positions are 16-bit).
enum { WORD_INDEX_MAX_POSITION = 65535 };

// The next word of t[0 .. n) at or after *pos: sets [*start, *end) and moves
// *pos past it. false when no word is left.
bool word_next(const char *t, size_t n, size_t *pos, size_t *start, size_t *end);

// Whether word_next, cutting t[0 .. n) from its start, begins a word at byte
// a: a word character (not a mark) stands there, and no word runs on into it.
bool word_starts_at(const char *t, size_t n, size_t a);

// Words of the dictionary are kept in buckets of this many: a word is
// found by a binary search of the buckets' first words, then a walk.
enum { WORD_INDEX_BUCKET = 16 };

struct WordIndex {
  const FoldedVersion *fv;
  uint32_t terms;
  char *pool;  // the words in byte order, each ended by a NUL
  size_t pool_len;
  uint8_t *lens;  // the byte length of each word's postings, varints in word order
  uint32_t buckets;
  uint32_t *bucket_pool;  // [buckets]: where each bucket's first word is in pool,
  uint32_t *bucket_lens;  // its length in lens
  uint32_t *bucket_post;  // and its postings in data
  uint8_t *data;          // the packed postings (postings.h), padded
  uint16_t *verse_words;  // [verses]: the words of each verse (capped at 65,535)
  uint32_t verses;
  uint32_t verses_with_words;
  double avg_words;  // over verses that have words
  size_t postings;
  size_t bytes;  // what the index takes
};

// The index of fv. Built-in versions (fv kept by the process): the
// process's index, built now if needed. Otherwise built into *scratch
// (release with word_index_release). NULL with "fn: reason" on failure.
const WordIndex *word_index_get(const char *fn, const FoldedVersion *fv, WordIndex *scratch);

void word_index_release(WordIndex *ix);

// A walk through the dictionary in byte order: the word at hand, and where
// its postings are (`post`, the word's key for word_index_postings).
struct WordCursor {
  const WordIndex *ix;
  uint32_t id;  // the word's rank; ix->terms at the end
  const char *word;
  size_t len;
  const uint8_t *lens;  // the word's postings length in ix->lens
  uint32_t post;
};

// The cursor at the first word not below w[0 .. n) (or at the end).
void word_index_seek(const WordIndex *ix, const char *w, size_t n, WordCursor *c);

// The cursor at the word that holds byte `off` of ix->pool.
void word_index_at_pool(const WordIndex *ix, size_t off, WordCursor *c);

// The cursor at the first word.
void word_index_first(const WordIndex *ix, WordCursor *c);

// Moves to the next word; false at the end.
bool word_index_next(WordCursor *c);

inline bool word_index_end(const WordCursor *c) { return c->id >= c->ix->terms; }

// The postings key of w[0 .. n), or UINT32_MAX when the version lacks it.
uint32_t word_index_find(const WordIndex *ix, const char *w, size_t n);

// Opens the postings at key post.
void word_index_postings(const WordIndex *ix, uint32_t post, PostingsCursor *c);

// The places of the word at key post (every posting).
uint32_t word_index_places(const WordIndex *ix, uint32_t post);

// Whether the process has built the index of catalogue row `row` for flags.
bool word_index_built(int row, unsigned flags);

// The bytes all kept indexes take (for the benchmarks' memory figure).
size_t word_index_usage(void);

#endif
