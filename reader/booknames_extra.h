// Book names readers commonly type that the book-name data lacks: the short
// (defective) Hebrew spellings beside the data's full ones ("תהלים" beside
// "תהילים") and full names the data has only as abbreviations or in another
// grammatical case ("Сирах" beside "Сир" and "Сирахова"). The table
// generator folds them into the same table as the data's forms, and refuses
// a form the data already holds, so the list stays what the data lacks.
#ifndef ORVO_READER_BOOKNAMES_EXTRA_H
#define ORVO_READER_BOOKNAMES_EXTRA_H

#include <stddef.h>

typedef struct BnExtraForm {
  char lang[4];      // ISO 639-3, a language of the data
  int book;          // 1..86
  const char *form;  // UTF-8, NFC
} BnExtraForm;

extern const BnExtraForm BN_EXTRA_FORMS[];
extern const size_t BN_EXTRA_FORM_COUNT;

#endif
