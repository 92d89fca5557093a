// Book catalogue and book-name resolution (stub).
#include "orvo_bible_internal.h"
extern "C" const BookInfo ORVO_BOOKS[ORVO_BOOK_COUNT] = {};
extern "C" const BookAbbrev AB[ORVO_ABBREV_COUNT] = {};
// -1 means no match, since 0 is a valid array index.
extern "C" int orvo_bible_find_book(const char *) { return -1; }
// Never null, so the result can be printed unchecked.
extern "C" const char *orvo_book_name(int) { return "?"; }
extern "C" int orvo_book_slot(const LoadedVersion *, int) { return -1; }
