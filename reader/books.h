// The 86 books of the catalogue and the names readers type for them.
#ifndef ORVO_READER_BOOKS_H
#define ORVO_READER_BOOKS_H

#include <stddef.h>

enum { READER_BOOK_COUNT = 86 };

// The English name of book number 1..86 as the core spells it ("1 Samuel",
// "Song of Solomon", "Esther (Greek)"), or NULL for any other number.
const char *reader_book_name(int number);

// Languages whose book names a caller accepts besides English; NULL means
// English only. (Localized names plug in behind reader_match_book.)
typedef struct ReaderLangs {
  const char *const *ids;
  int count;
} ReaderLangs;

typedef struct BookHit {
  int book;      // 1..86
  size_t length; // bytes of s taken by the name, a trailing full stop included
} BookHit;

// Finds the longest book name that fits at the start of s[0..n): a full name,
// a short form of the core, an SBL or OSIS abbreviation or a common form,
// ASCII case ignored, with "1", "I", "First", "1st" (to 4) before a numbered
// book's name, blanks free inside a name where it has them ("1Co", "1 Co"),
// and an optional full stop after it. A name fits when it ends the text or is
// followed by a blank, a full stop, ",", ";", or a digit after a letter.
// Returns 1 with *out filled, or 0.
int reader_match_book(const char *s, size_t n, const ReaderLangs *prefs, BookHit *out);

#endif
