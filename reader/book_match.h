// The 86 books of the catalogue and the names readers type for them.
#ifndef ORVO_READER_BOOK_MATCH_H
#define ORVO_READER_BOOK_MATCH_H

#include <stddef.h>
#include <stdint.h>

enum { READER_BOOK_COUNT = 86 };

// The English name of book number 1..86 as the core spells it ("1 Samuel",
// "Song of Solomon", "Esther (Greek)"), or NULL for any other number.
const char *reader_book_name(int number);

// The languages of the versions being read, as the catalogue's "lang"
// field gives them ("fra", "zho"), in the order of the versions; a form
// that names different books in different languages is resolved in these
// first, then in English, then in the other languages. NULL: English first.
typedef struct ReaderLangs {
  const char *const *ids;
  int count;
} ReaderLangs;

enum { READER_MAX_CANDIDATES = 8 };

typedef struct BookHit {
  int book;         // 1..86; 0 for an ambiguous name
  size_t length;    // bytes of s taken by the name, a trailing full stop included
  int ncandidates;  // an ambiguous name: the books it
  int candidates[READER_MAX_CANDIDATES];  // may name, in the data's order
  int lang;                      // with a book: the language index of the form that decided
  uint32_t key_first, key_stop;  // with a book: the name's entries in the book-name table
  int english;                   // with a book: the reader's own English name is the same
} BookHit;                       // (reader_hit_langs gives the name's languages)

// Finds the longest book name that fits at the start of s[0..n): a full name,
// a short form of the core, an SBL or OSIS abbreviation or a common form,
// ASCII case ignored, with "1", "I", "First", "1st" (to 4) before a numbered
// book's name, blanks free inside a name where it has them ("1Co", "1 Co"),
// and an optional full stop after it. A name fits when it ends the text or is
// followed by a blank, a full stop, ",", ";", or a digit after a letter.
// Besides English, the names of the book-name data in every language are
// accepted (booknames.h): "Jean", "1. Mose", "От Иоанна", "約翰福音",
// "요한복음", "يوحنا"; the longest name wins, and at equal length a form of
// one of prefs' languages, then an English one, then the others'.
// Returns 1 with *out filled; 2 when the name is ambiguous in the first
// language that has it (out->book 0, out->candidates filled); or 0.
int reader_match_book(const char *s, size_t n, const ReaderLangs *prefs, BookHit *out);

#endif
