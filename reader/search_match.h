// Matching folded query words against a folded copy with the core's
// vectorised scanner.
#ifndef ORVO_READER_SEARCH_MATCH_H
#define ORVO_READER_SEARCH_MATCH_H

#include <stddef.h>
#include <stdint.h>

#include "orvo_bible_reader.h"

enum { SEARCH_MAX_WORDS = ORVO_READER_MAX_WORDS };

struct SearchWord {
  const char *bytes;  // folded
  size_t n;
  unsigned char *scan;  // the same with A to Z lowered, as the scanner takes it
};

struct SearchPlan {
  SearchWord words[SEARCH_MAX_WORDS];
  int count;
  int driver;  // the word scanned for first (the longest)
  bool exact;  // no case folding: a scanner match must also equal the word
  bool whole;  // whole words only
  int path;    // the scanner's path
};

// Splits a folded query into plan->words: at blanks when all_words, else
// one phrase with the blanks at its ends removed. Words point into folded;
// scan copies go to scratch (room for folded_len bytes). Returns the number
// of words (0 for a query of blanks only), or -1 for more than
// SEARCH_MAX_WORDS words.
int search_plan(SearchPlan *plan, const char *folded, size_t folded_len, bool all_words, bool exact,
                bool whole, unsigned char *scratch);

// The first valid place of word w inside text[from .. end), where the verse
// is text[vs .. ve) (vs <= from, end <= ve), or SIZE_MAX.
size_t search_find(const SearchPlan *plan, int w, const char *text, size_t from, size_t end,
                   size_t vs, size_t ve);

// Calls hit(ctx, k, match) for each verse k in [first, last) of a folded
// copy (text, starts) that every word matches, in order, where match is the
// offset of the first word's first valid place within the verse; stops
// early when hit returns nonzero. Returns the number of calls.
long search_verses(const SearchPlan *plan, const char *text, const uint32_t *starts, uint32_t first,
                   uint32_t last, int (*hit)(void *ctx, uint32_t k, size_t match), void *ctx);

#endif
