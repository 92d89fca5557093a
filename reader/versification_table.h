// The versification table, generated at build time from the mapping data and
// martin's own rows (reader/versification_gen.cmake).
#ifndef ORVO_READER_VERSIFICATION_TABLE_H
#define ORVO_READER_VERSIFICATION_TABLE_H

// One row: verses first..last of (book, chapter) in a scheme are English
// (to_book, to_chapter) to_first..to_last. Equal lengths map one to one;
// a single verse covers the whole target range; to_book 0 has no English
// counterpart; to_first 0 is a psalm title.
typedef struct VersMapRow {
  unsigned char scheme;  // VersScheme, never VERS_ENGLISH
  unsigned char book, chapter, first, last;
  unsigned char to_book, to_chapter, to_first, to_last;
} VersMapRow;

// Sorted by (scheme, book, chapter, first).
extern const VersMapRow vers_map_rows[];
extern const int vers_map_row_count;

// Row indices sorted by (scheme, to_book, to_chapter).
extern const unsigned short vers_map_by_target[];

#endif
