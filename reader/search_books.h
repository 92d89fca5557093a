// The book filter of a search: "John", "Matthew-John", "ot", "nt",
// "apocrypha", or several of them separated by commas.
#ifndef ORVO_READER_SEARCH_BOOKS_H
#define ORVO_READER_SEARCH_BOOKS_H

#include "book_match.h"

// Sets allowed[1..86] for the books the filter names (all for NULL or ""),
// names read in prefs' languages first (see reader_match_book).
// Returns 0, or -1 with "fn: reason" for an item that names no book, an
// empty item or a range that runs backwards.
int search_parse_books(const char *fn, const char *filter, const ReaderLangs *prefs,
                       bool allowed[READER_BOOK_COUNT + 1]);

#endif
