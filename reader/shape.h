// The real structure of a loaded version, learnt through the core's public
// calls and cached per thread and version id: which books it holds, how
// many chapters each has, how many verse positions each chapter has and
// which of them are empty.
#ifndef ORVO_READER_SHAPE_H
#define ORVO_READER_SHAPE_H

#include <stddef.h>
#include <stdint.h>

#include "books.h"

enum { READER_MAX_VERSIONS = 64, READER_ID_SIZE = 64 };

typedef struct ReaderBookShape {
  int8_t state;        // 0 not learnt yet, 1 held, -1 not held
  int chapters;        // chapters held (1..), 0 when not held
  uint32_t *verses;    // verse positions of each chapter [chapters]
  uint64_t *empty;     // empty positions, chapter << 32 | verse, ascending
  uint32_t empty_count;
} ReaderBookShape;

typedef struct ReaderShape {
  char id[READER_ID_SIZE];    // lower-case id given to bible_load; "" for the
                              // current version read without a name
  char label[READER_ID_SIZE]; // the id, "user" (an import) or "current"
  ReaderBookShape books[READER_BOOK_COUNT];
} ReaderShape;

typedef struct ReaderVersionSet {
  int count;
  ReaderShape *v[READER_MAX_VERSIONS];
} ReaderVersionSet;

// Parses a version list ("kjv", "kjv, LSG", NULL or "" for the current
// version), loads each named version on the thread and fills out. Leaves the
// last one current. Returns 0, or -1 with "fn: reason".
int reader_open_versions(const char *fn, const char *list, ReaderVersionSet *out);

// The named versions the thread has opened so far, in the order first
// opened (none of them made current). Returns their number.
int reader_opened_versions(ReaderVersionSet *out);

// Makes shape's version current (bible_load of its id; nothing for the
// current version read without a name). Returns 0 or -1 with "fn: reason".
int reader_use(const char *fn, const ReaderShape *shape);

// The shape of book 1..86 in shape's version, learnt on first use; the
// version must be current. Returns NULL only when out of memory (with
// "fn: out of memory").
const ReaderBookShape *reader_shape_book(const char *fn, ReaderShape *shape, int book);

// Verse positions of chapter of book (0 when not held).
uint32_t reader_verse_count(const ReaderBookShape *b, int chapter);

// 1 when (chapter, verse) is an empty position of b.
int reader_is_empty(const ReaderBookShape *b, int chapter, int verse);

// ---- chapter text ----------------------------------------------------------

typedef struct ReaderSpan {
  uint32_t start, length;  // of a verse's text inside the chapter text
} ReaderSpan;

typedef struct ReaderSpanList {
  ReaderSpan *items;
  size_t count, capacity;
} ReaderSpanList;

// Splits a chapter as bible_chapter formats it ("1\n<text>2\n<text>..."),
// reading each verse number as the one expected next, so a text that ends in
// digits is read right. Returns 0 with out->count verses, -1 when the text is
// not of that form, -2 when out of memory.
int reader_split_chapter(const char *text, size_t len, ReaderSpanList *out);

// The thread's scratch list for reader_split_chapter.
ReaderSpanList *reader_spans(void);

#endif
