// The word index of a folded copy, for the search language: the copy's text
// cut into words, a sorted dictionary of the distinct words, and for each
// word its postings, every place it stands as (verse ordinal, word position
// in the verse), in verse then position order.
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

// The most words of one verse that are indexed (positions are 16-bit).
enum { WORD_INDEX_MAX_POSITION = 65535 };

// The next word of t[0 .. n) at or after *pos: sets [*start, *end) and moves
// *pos past it. false when no word is left.
bool word_next(const char *t, size_t n, size_t *pos, size_t *start, size_t *end);

struct WordIndex {
  const FoldedVersion *fv;
  uint32_t terms;
  uint32_t *term_off;  // [terms + 1]: word i is pool[term_off[i] .. term_off[i + 1])
  char *pool;
  uint32_t *post_start;   // [terms + 1]: postings of word i are [post_start[i], post_start[i + 1])
  uint32_t *post_verse;   // [postings]
  uint16_t *post_pos;     // [postings]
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

// The dictionary range [*lo, *hi) of the words that begin with w[0 .. n).
void word_index_prefix(const WordIndex *ix, const char *w, size_t n, uint32_t *lo, uint32_t *hi);

// The word id of w[0 .. n), or UINT32_MAX.
uint32_t word_index_find(const WordIndex *ix, const char *w, size_t n);

// Whether the process has built the index of catalogue row `row` for flags.
bool word_index_built(int row, unsigned flags);

// The bytes all kept indexes take (for the benchmarks' memory figure).
size_t word_index_usage(void);

#endif
