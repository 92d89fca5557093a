// The passage grammar: what readers type, parsed into ranges of a book.
//
//   passage := item { ";" item }
//   item    := [book] [span { "," [book] span }]      (a book alone: the whole book)
//   span    := C | C:V | C-C | C:V-V | C:V-C:V | C-C:V
//
// The book may be left out after ";" or "," and carries over. After "," a
// bare number continues the verse list of the chapter before when that span
// named verses ("Gen 1:1,3" = 1:1 and 1:3); after ";" it is a chapter. A dash
// is "-", U+2013 or U+2014. Blanks are free around every separator.
#ifndef ORVO_READER_GRAMMAR_H
#define ORVO_READER_GRAMMAR_H

#include <stddef.h>

#include "book_match.h"
#include "orvo_bible_reader.h"

enum { READER_WHOLE_BOOK = 0, READER_CHAPTERS = 1, READER_VERSES = 2 };
enum { READER_PASSAGE_MAX = ORVO_READER_PASSAGE_MAX };  // bytes of a passage

typedef struct ReaderRange {
  int book;         // 1..86
  int kind;         // READER_WHOLE_BOOK, READER_CHAPTERS (c1..c2), READER_VERSES (c1:v1..c2:v2)
  int c1, v1, c2, v2;
  int bare;         // written as chapter numbers only: in a book of one chapter
                    // they are verse numbers ("Jude 5"), except a lone 1
  char sep;         // the separator before it: 0 for the first, ',' or ';'
  size_t pos, len;  // where the span (or the book alone) was written
} ReaderRange;

typedef struct ParsedPassage {
  ReaderRange *items;
  size_t count, capacity;
} ParsedPassage;

// Parses text into out (whose items are reused; release with
// reader_passage_free). Returns 0, or -1 with "fn: reason" naming the
// position (1-based byte) and quoting what was not understood.
int reader_parse_passage(const char *text, const ReaderLangs *prefs, ParsedPassage *out,
                         const char *fn);

void reader_passage_free(ParsedPassage *p);

// A growable text of the reader's heap.
typedef struct ReaderText {
  char *p;
  size_t len, cap;
  int failed;  // an allocation failed; the text is incomplete
} ReaderText;

void reader_text_add(ReaderText *t, const char *s, size_t n);
void reader_text_addf(ReaderText *t, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
void reader_text_free(ReaderText *t);

// Appends the canonical form of ranges[0..count): English names, an en dash
// in ranges, ", " and "; " as written, the book named again only where it
// changes (or where leaving it out would read differently).
void reader_canonical(const ReaderRange *ranges, size_t count, ReaderText *out);

#endif
