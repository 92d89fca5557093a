// The reader's one door to the core: the only file of the reader that calls
// the core's functions. Everything else of the reader asks here for
//
//   - the versions of a call: a built-in version is read from its corpus,
//     built once per process (on a thread of the reader's own, through the
//     core) and then shared, immutable, by every thread; the calling
//     thread's current version (an import, or whatever the host loaded) is
//     read through the core on the calling thread, learnt afresh each call;
//   - the shape of a version: which books it holds, how many chapters each
//     has, how many verse positions each chapter has and which are empty;
//   - the text of a verse (from the corpus, or from the core's chapter text
//     with its cut, one verse at a time past it);
//   - the catalogue of built-in versions;
//   - what kind of failure a core failure is.
#ifndef ORVO_READER_DOOR_H
#define ORVO_READER_DOOR_H

#include <stddef.h>
#include <stdint.h>

#include "book_match.h"
#include "orvo_bible_reader.h"

enum { READER_MAX_VERSIONS = ORVO_READER_MAX_VERSIONS, READER_ID_SIZE = 64 };

typedef struct ReaderBookShape {
  int8_t state;      // 0 not learnt yet, 1 held, -1 not held
  int chapters;      // chapters held (1..), 0 when not held
  uint32_t *verses;  // verse positions of each chapter [chapters]
  uint64_t *empty;   // empty positions, chapter << 32 | verse, ascending
  uint32_t empty_count;
} ReaderBookShape;

typedef struct ReaderShape {
  char id[READER_ID_SIZE];     // the catalogue id of a built-in version; ""
                               // for the current version read without a name
  char label[READER_ID_SIZE];  // the id, "user" (an import) or "current"
  int row;                     // catalogue row of a built-in version, else -1
  ReaderBookShape books[READER_BOOK_COUNT];
  // A built-in version's corpus: every verse position in book, chapter and
  // verse order, each text followed by a NUL; verse ordinal k is
  // text[starts[k] .. starts[k + 1] - 1). Book b (1..86) is ordinals
  // [book_first[b], book_first[b + 1]); chapter c of book b begins at
  // ordinal chapter_first[book_chapters[b] + c - 1]. Unused (NULL) for the
  // current version.
  char *text;
  size_t text_len;
  uint32_t *starts;  // [verses + 1]
  uint32_t verses;
  uint32_t book_first[READER_BOOK_COUNT + 2];
  uint32_t book_chapters[READER_BOOK_COUNT + 2];
  uint32_t *chapter_first;
  int text_valid;  // reader_corpus_valid's answer: 0 not yet asked, 1 valid, 2 not
} ReaderShape;

typedef struct ReaderVersionSet {
  int count;
  ReaderShape *v[READER_MAX_VERSIONS];
} ReaderVersionSet;

// Parses a version list ("kjv", "kjv, LSG"; NULL, "" or blanks for the
// current version) and fills out: built-in versions from their corpora
// (built now when no thread has yet), the current version learnt afresh.
// Nothing of the thread's core state changes. Returns 0, or -1 with
// "fn: reason".
int reader_open_versions(const char *fn, const char *list, ReaderVersionSet *out);

// The built-in versions the thread has opened so far, in the order first
// opened. Returns their number.
int reader_opened_versions(ReaderVersionSet *out);

// The shape of book 1..86 in shape's version (learnt on first use for the
// current version). Returns NULL only when out of memory or the core fails
// (with "fn: reason").
const ReaderBookShape *reader_shape_book(const char *fn, ReaderShape *shape, int book);

// Verse positions of chapter of book (0 when not held).
uint32_t reader_verse_count(const ReaderBookShape *b, int chapter);

// 1 when (chapter, verse) is an empty position of b.
int reader_is_empty(const ReaderBookShape *b, int chapter, int verse);

// Where reader_verse keeps the current version's chapter between calls;
// zero-initialise.
typedef struct ReaderChapterCache {
  int book, chapter;
  int whole;          // text holds the chapter, split into the thread's spans
  unsigned long era;  // the thread's core-call era the text belongs to
  const char *text;
} ReaderChapterCache;

// Whether a built-in version's corpus is valid UTF-8 throughout, so its
// verses can be shown without cleaning (false for the current version).
// Found on the first call for the version, by whichever thread makes it
// (each finds the same), and remembered.
bool reader_corpus_valid(const ReaderShape *shape);

// The text of a verse position of shape's version and its length (*len):
// "" for a position the version does not have. A built-in version's text
// stays valid for the life of the process; the current version's until the
// thread's next reader call. NULL only when out of memory (with "fn: out of
// memory").
const char *reader_verse(const char *fn, const ReaderShape *shape, ReaderChapterCache *cc, int book,
                         int chapter, int verse, size_t *len);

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

// ---- the catalogue --------------------------------------------------------

// The number of built-in versions, and the id and catalogue language
// ("eng", "fra") of row 0..count-1.
int reader_catalogue_count(void);
const char *reader_catalogue_id(int row);
const char *reader_catalogue_lang(int row);

// The row of id[0..n) (ASCII case ignored), or -1.
int reader_catalogue_find(const char *id, size_t n);

// ---- kinds of core failures ---------------------------------------------

// The kind of a core message ("bible_load: unknown version" is
// ORVO_READER_E_UNKNOWN_VERSION); ORVO_READER_OK for "".
orvo_reader_error_code reader_kind_of_core(const char *message);

// ---- memory figures -------------------------------------------------------

// Bytes the process's corpora take, and how many there are.
size_t reader_corpus_usage(int *count);

#endif
