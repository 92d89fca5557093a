// The book-name table generated at build time from the book-name data
// (names.tsv, ambiguous.tsv) by tools/booknames. Internal to the reader.
#ifndef ORVO_READER_BOOKNAMES_TABLE_H
#define ORVO_READER_BOOKNAMES_TABLE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define BN_BOOK_SLOTS 87 /* book numbers 1..86 */
#define BN_AMBIG_WIDTH 8 /* candidates of one ambiguous form, 0-terminated */

/* One matching form. Entries are sorted by key (bytes), then language, then book. */
typedef struct {
  uint32_t key;   /* offset in BN_POOL: the form folded with marks removed */
  uint32_t exact; /* offset in BN_POOL: the form folded with its marks */
  uint16_t key_len;
  uint16_t exact_len;
  uint8_t lang;  /* index in BN_LANG_CODES */
  uint8_t book;  /* book number, or 0 for a form ambiguous in its language */
  uint8_t ambig; /* with book 0: row of BN_AMBIG */
  uint8_t pad;
} BnEntry;

extern const char BN_POOL[];
extern const BnEntry BN_ENTRIES[];
extern const uint32_t BN_ENTRY_COUNT;
extern const uint32_t BN_FIRST_BYTE[257]; /* entries whose key starts with byte b: [b], [b+1] */
extern const uint8_t BN_AMBIG[][BN_AMBIG_WIDTH];
extern const char BN_LANG_CODES[][4]; /* ISO 639-3, in the data's order */
extern const int BN_LANG_COUNT;
extern const uint32_t BN_NAMES[][BN_BOOK_SLOTS]; /* display name offsets; 0 = none */
extern const uint32_t BN_MAX_KEY_CODEPOINTS;     /* longest form, in code points */

#ifdef __cplusplus
}
#endif

#endif
