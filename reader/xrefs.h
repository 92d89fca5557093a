// Reading the cross-reference table (xrefs_table.h): verse indexes, the
// pairs from a verse, the pairs into a chapter. Nothing is built or read at
// run time: every function reads the constant table where it lies.
#ifndef ORVO_READER_XREFS_H
#define ORVO_READER_XREFS_H

#include <stddef.h>
#include <stdint.h>

#include "versification.h"

// One pair of the table: from a verse to a verse or range (start..end, verse
// indexes, end >= start), with its net votes.
typedef struct XrefPair {
  uint16_t from, start, end;
  int16_t votes;
} XrefPair;

// The verses indexed (the King James verses of books 1-66 and the verses the
// data numbers past a King James chapter's end), and the pairs held.
uint32_t xref_id_count(void);
uint32_t xref_pair_count(void);

// The index of a verse of the table's numbering, or -1 (books 67-86, a
// chapter or verse past the end).
long xref_id(int book, int chapter, int verse);

// The verse of index id (< xref_id_count()).
VersRef xref_verse(uint32_t id);

// The index of the King James verse that holds id's text: id itself, or for
// a verse past a chapter's end (3 John 1:15) the chapter's last (1:14).
uint32_t xref_kjv_id(uint32_t id);

// The indexes an English (King James) verse stands for: its own, and those
// past its chapter's end when it is the chapter's last verse (3 John 1:14
// holds 1:15). Writes at most max; returns how many (0 for a verse outside
// the numbering: a psalm title, books 67-86, past the end).
int xref_ids_of_english(VersRef e, uint32_t *out, int max);

// Chapters of book 1..66 in the King James numbering (0 for others), and the
// verses of a chapter (0 past the end).
int xref_chapters(int book);
int xref_kjv_verses(int book, int chapter);

// The chapter index (0..) of a verse index.
uint32_t xref_chapter_of(uint32_t id);

// The pairs from verse id, strongest first (ties in canonical order of the
// target): returns how many have at least min_votes, and writes the first
// min(that, max) of them to out.
uint32_t xref_forward(uint32_t id, long min_votes, XrefPair *out, uint32_t max);

// A growable list of pairs on the reader's heap.
typedef struct XrefPairs {
  XrefPair *items;
  size_t count, cap;
} XrefPairs;

// Appends p; false when out of memory.
bool xref_pairs_add(XrefPairs *l, XrefPair p);
void xref_pairs_free(XrefPairs *l);

// Every pair with at least min_votes whose target touches chapter ch (0..),
// appended to out in ascending order of the verse it comes from. Returns 0,
// or -1 when out of memory.
int xref_into_chapter(uint32_t ch, long min_votes, XrefPairs *out);

#endif
