/* The book catalogue: 86 numbered books, their names and short forms. */
#ifndef ORVO_BOOKS_H
#define ORVO_BOOKS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct BookInfo {
  int32_t number;
  const char *name;
} BookInfo;

typedef struct BookAbbrev {
  const char *abbrev;
  const char *full_name;
} BookAbbrev;

enum { ORVO_BOOK_COUNT = 86, ORVO_ABBREV_COUNT = 79 };
extern const BookInfo ORVO_BOOKS[ORVO_BOOK_COUNT];
extern const BookAbbrev AB[ORVO_ABBREV_COUNT];

/* Row index 0..85 of ORVO_BOOKS that name denotes, or -1: the whole name
 * against the canonical names, then the first short form that starts the
 * name and ends at its end, a blank or a colon; ASCII case ignored. */
int orvo_find_book(const char *name);

/* Name of the first ORVO_BOOKS row with this number, or "?". */
const char *orvo_book_name(int number);

#ifdef __cplusplus
}
#endif

#endif /* ORVO_BOOKS_H */
