// Resolving parsed ranges against the versions read: the single-chapter
// rule, then the list of verse rows in passage order.
#ifndef ORVO_READER_PASSAGE_H
#define ORVO_READER_PASSAGE_H

#include <stddef.h>
#include <yyjson.h>

#include "door.h"
#include "grammar.h"
#include "orvo_decimal.h"
#include "versification.h"

enum { READER_ROWS_MAX = ORVO_READER_ROWS_MAX };

typedef struct ReaderRow {
  int book, chapter, verse;
} ReaderRow;

typedef struct ReaderRows {
  ReaderRow *items;
  size_t count, capacity;
} ReaderRows;

// The single-chapter rule, for a range r of a book whose shape every version
// of set has learnt: in a book that every version holding it holds as one
// chapter, a bare "5" is verse 5 (and "1" stays the whole chapter). Returns
// the most chapters any version holds of the book.
// Writes the verse r as "Book C:V" (English book name) at out, which has
// room for a book's name and two numbers; returns its length (no NUL).
size_t reader_put_verse_ref(char *out, VersRef r);

// The most bytes the numbers of a reference take: " C:V" and a NUL.
enum { READER_REF_NUMBERS = 2 * ORVO_UINT_DIGITS_MAX + 3 };

// Writes "name C:V" at out, NUL-ended, cut to size - 1 bytes; returns its
// length.
size_t reader_put_named_ref(char *out, size_t size, const char *name, int chapter, int verse);

int reader_single_chapter_rule(const ReaderVersionSet *set, ReaderRange *r);

// Applies the single-chapter rule to p's ranges for the versions of set
// (a book every version that holds it holds as one chapter reads "5" as
// verse 5 and "1" as the whole chapter), then lists the rows: every verse
// position of a range that at least one version holds, in passage order
// (p->row_ends[i] is where the rows of range i end).
// *empty_range is the first range that gave no row (or -1). Returns 0, or -1 with "fn: reason" (out
// of memory, "passage too long").
int reader_resolve(const char *fn, ReaderVersionSet *set, ParsedPassage *p, ReaderRows *rows,
                   long *empty_range);

// Appends to missing the parts of range r that none of its rows (rows[0..count),
// the rows read for r, in order) holds: the chapters with no row, and the
// verses asked past the last row of a chapter ("John 21:24-99" in kjv:
// "John 21:26-99"); adjacent parts are joined. Returns false when out of
// memory.
bool reader_missing_parts(const ReaderRange *r, const ReaderRow *rows, size_t count,
                          ParsedPassage *missing);

// Adds "missing": [the canonical form of each part] to doc's root when
// missing has any. Returns false when out of memory.
bool reader_add_missing(yyjson_mut_doc *doc, const ParsedPassage *missing);

void reader_rows_free(ReaderRows *rows);

// The start of a passage or an aligned reading: clears the thread's result,
// holds its reader state, parses passage into p (book names read in the
// languages of versions, in their order) and opens versions into set.
// Returns 0, or -1 with "fn: reason".
int reader_passage_open(const char *fn, const char *versions, const char *passage, ParsedPassage *p,
                        ReaderVersionSet *set);

// The new result document of a passage or an aligned reading and its table
// of rows x nv text slots, zero-filled (null when rows is 0). Returns 0, or
// -1 with "fn: out of memory" and nothing allocated.
int reader_texts_table(const char *fn, size_t rows, int nv, yyjson_mut_doc **doc,
                       yyjson_mut_val ***texts);

// Starts every result that reads a passage in versions (passages, aligned
// readings, cross-references): sets doc's root to {"passage": the canonical
// form of p, "versions": the labels of v[0..nv)} and returns the root, to
// which the caller adds its own keys. NULL when out of memory.
yyjson_mut_val *reader_result_head(yyjson_mut_doc *doc, const ParsedPassage *p,
                                   ReaderShape *const *v, int nv);

// The head shared by passages and aligned readings: reader_result_head's
// root with "verses": [] after the versions; returns the empty "verses"
// array, after filling langs[0..set->count) with each version's language.
// NULL when out of memory.
yyjson_mut_val *reader_passage_head(yyjson_mut_doc *doc, const ReaderVersionSet *set,
                                    const ParsedPassage *p, int *langs);

// The note of a well-formed passage that no version of set holds: names the
// part (the range empty_range of p, or its first) and the versions, e.g.
// "John 22" is not in kjv. Returns what reader_note returns (1).
int reader_passage_absent(const char *fn, const ReaderVersionSet *set, const ParsedPassage *p,
                          long empty_range);

#endif
