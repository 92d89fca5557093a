// The passage grammar: what readers type, parsed into ranges of a book.
//
//   passage := item { ";" item }
//   item    := [book] [span { "," [book] span }]      (a book alone: the whole book)
//   span    := C | C:V | C-C | C:V-V | C:V-C:V | C-C:V  (and C:Vf, C:Vff)
//
// The book may be left out after ";" or "," and carries over. After "," a
// bare number continues the verse list of the chapter before when that span
// named verses ("Gen 1:1,3" = 1:1 and 1:3); after ";" it is a chapter. A dash
// is any dash punctuation (Pd: "-", U+2013, U+2014, U+301C...), "~" or "至".
// Blanks (any space separator, and the direction marks and other
// default-ignorable code points) are free around every separator.
//
// Numbers are decimal digits of any one script (ASCII, full-width,
// Arabic-Indic...) or Hebrew letter numerals ("כג", "כ״ג", "א'"); ":" and
// "," ";" "." have their full-width forms, "、" and "،" are commas and "؛" a
// semicolon. Chapter marks (章 篇 장 편) and verse marks (節 节 절) follow their
// numbers; "v.", "vv." or "V." may stand before verses; "f." after a verse
// is the next verse too, "ff." the verses to the chapter's end.
//
// The citation convention is the language's of the book name as typed
// (reader_convention_of): where it writes "3,16" for chapter 3 verse 16, a
// "," right after a chapter number and before a number separates chapter
// and verse, "." lists verses ("3,16.18") and "s."/"ss." may stand for "f."
// and "ff."; where it writes "3.16" so, "." separates chapter and verse.
// The chapter-verse separator of a range's start also separates those of
// its end ("3,16-4,2", "3.16-4.2", "3:16-4:2"); the other list ("3,16-18.20",
// "3:16-18,20").
#ifndef ORVO_READER_GRAMMAR_H
#define ORVO_READER_GRAMMAR_H

#include <stddef.h>

#include "book_match.h"
#include "orvo_bible_reader.h"

enum { READER_WHOLE_BOOK = 0, READER_CHAPTERS = 1, READER_VERSES = 2 };
enum { READER_PASSAGE_MAX = ORVO_READER_PASSAGE_MAX };  // bytes of a passage
// v2 of "3:16ff.": to the chapter's end (past any verse number a reader writes).
enum { READER_TO_END = 0x7FFFFFFF };

// How a language writes citations (flags).
enum {
  READER_CV_COMMA = 0x1u,  // "3,16" is chapter 3 verse 16; "." lists verses
  READER_CV_DOT = 0x2u,    // "3.16" is chapter 3 verse 16
  READER_S_WORDS = 0x4u    // "s."/"ss." beside "f."/"ff."
};

// The convention of a book name as typed: each flag its languages agree on
// (hit->langs), the others the first version's language's (the first of
// prefs; without one, the deciding language's, hit->lang).
unsigned reader_convention_of(const BookHit *hit, const ReaderLangs *prefs);

// The convention of one language index (-1: English).
unsigned reader_convention_of_lang(int lang);

typedef struct ReaderRange {
  int book;  // 1..86
  int kind;  // READER_WHOLE_BOOK, READER_CHAPTERS (c1..c2), READER_VERSES (c1:v1..c2:v2)
  int c1, v1, c2, v2;
  int bare;         // written as chapter numbers only: in a book of one chapter
                    // they are verse numbers ("Jude 5"), except a lone 1
  char sep;         // the separator before it: 0 for the first, ',' or ';'
  size_t pos, len;  // where the span (or the book alone) was written
} ReaderRange;

typedef struct ParsedPassage {
  ReaderRange *items;
  size_t count, capacity;
  size_t unknown_pos, unknown_len;  // after an unknown book: the name's bytes
  size_t *row_ends;  // once read: where the rows of each range end (capacity entries)
} ParsedPassage;

// Parses text into out (whose items are reused; release with
// reader_passage_free). Returns 0, or -1 with "fn: reason" naming the
// position (1-based byte) and quoting what was not understood; after an
// unknown book (ORVO_READER_E_UNKNOWN_BOOK) out->unknown_pos and
// unknown_len say where its name is.
int reader_parse_passage(const char *text, const ReaderLangs *prefs, ParsedPassage *out,
                         const char *fn);

void reader_passage_free(ParsedPassage *p);

// Appends r to p's ranges. Returns false when out of memory.
bool reader_ranges_push(ParsedPassage *p, const ReaderRange *r);

// A growable text of the reader's heap.
typedef struct ReaderText {
  char *p;
  size_t len, cap;
  int failed;  // an allocation failed; the text is incomplete
} ReaderText;

void reader_text_add(ReaderText *t, const char *s, size_t n);
void reader_text_addf(ReaderText *t, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
void reader_text_free(ReaderText *t);

// Appends the canonical form of ranges[0..count): English names, ":" between
// chapter and verse, an en dash in ranges, "ff." for READER_TO_END, ", " and
// "; " as written, the book named again only where it changes (or where
// leaving it out would read differently).
void reader_canonical(const ReaderRange *ranges, size_t count, ReaderText *out);

#endif
