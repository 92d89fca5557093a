/*
 * Every message the library writes to a thread's error buffer, spelled once.
 * The library, its tests and the command-line tool use these names; the
 * public header documents the same texts function by function.
 */
#ifndef ORVO_MESSAGES_H
#define ORVO_MESSAGES_H

/* String literals for the error texts, grouped by the public function named in each prefix.
   Callers pass them to orvo_set_error, or to orvo_record_append as the text for a full table, and
   then return -1. A new message must also be added to ORVO_MESSAGE_LIST by hand, since nothing
   here ties the two together. */
#define ORVO_MSG_LOAD_NULL "bible_load: NULL/empty version"
#define ORVO_MSG_LOAD_UNKNOWN "bible_load: unknown version"
/* Raised before any decoding, but only after the search for an already loaded version, so a full
   table can still switch between the versions it holds. */
#define ORVO_MSG_LOAD_FULL "bible_load: max loaded versions reached"
/* Also covers a thread state that cannot be made, not only memory that runs out while decoding. */
#define ORVO_MSG_LOAD_OOM "bible_load: out of memory"
#define ORVO_MSG_LOAD_TOO_SMALL "bible_load: blob too small"
/* Shared by a CRC-32 mismatch, found before anything is deciphered, and a stream that does not
   inflate to its recorded size. */
#define ORVO_MSG_LOAD_CORRUPT "bible_load: decompress failed (corrupt blob)"
#define ORVO_MSG_LOAD_BAD_MAGIC "bible_load: bad magic"
#define ORVO_MSG_LOAD_BAD_COUNTS "bible_load: implausible counts"
#define ORVO_MSG_LOAD_TRUNCATED_BLOB "bible_load: truncated blob"
#define ORVO_MSG_LOAD_TRUNCATED_DATA "bible_load: truncated data"
#define ORVO_MSG_LOAD_INCONSISTENT "bible_load: inconsistent tables"

#define ORVO_MSG_LOOKUP_NULL "bible_lookup: NULL"
/* The escapes are the UTF-8 bytes of an em dash. The space after \x94 ends that escape; a hex
   digit such as the c of "call" directly after it would be read as part of it. */
#define ORVO_MSG_LOOKUP_NO_VERSION \
  "bible_lookup: no version loaded \xE2\x80\x94 call bible_load first"
#define ORVO_MSG_LOOKUP_SYNTAX "bible_lookup: expected 'Book ch[:v]'"
#define ORVO_MSG_LOOKUP_UNKNOWN_BOOK "bible_lookup: unknown book"
#define ORVO_MSG_LOOKUP_NO_BOOK "bible_lookup: book not in this version"
#define ORVO_MSG_LOOKUP_NO_CHAPTER "bible_lookup: chapter out of range"
#define ORVO_MSG_LOOKUP_NO_VERSE "bible_lookup: verse out of range"
#define ORVO_MSG_LOOKUP_NO_TEXT "bible_lookup: no text"

#define ORVO_MSG_TEXT_NO_VERSION "bible_text: no version loaded"
#define ORVO_MSG_TEXT_UNKNOWN_BOOK "bible_text: unknown book"
#define ORVO_MSG_TEXT_NO_BOOK "bible_text: book not in this version"
#define ORVO_MSG_TEXT_NO_VERSE "bible_text: verse not found"

#define ORVO_MSG_CHAPTER_NO_VERSION "bible_chapter: no version loaded"
#define ORVO_MSG_CHAPTER_UNKNOWN_BOOK "bible_chapter: unknown book"
#define ORVO_MSG_CHAPTER_NO_BOOK "bible_chapter: book not in this version"
#define ORVO_MSG_CHAPTER_NO_CHAPTER "bible_chapter: chapter out of range"

#define ORVO_MSG_SEARCH_EMPTY "bible_search: NULL/empty query"
#define ORVO_MSG_SEARCH_SHORT "bible_search: query too short"
#define ORVO_MSG_SEARCH_HIT_LIMIT "bible_search: hit limit reached"
#define ORVO_MSG_FIELD_INDEX "bible_search_field: index out of range"
#define ORVO_MSG_FIELD_UNKNOWN "bible_search_field: unknown field (want ref|version|text|snippet)"

#define ORVO_MSG_XREF_NULL "bible_crossrefs: NULL"
#define ORVO_MSG_XREF_SYNTAX "bible_crossrefs: expected 'Book ch:v'"
#define ORVO_MSG_XREF_UNKNOWN_BOOK "bible_crossrefs: unknown book"
#define ORVO_MSG_XREF_OOM "bible_crossrefs: out of memory"

#define ORVO_MSG_IMPORT_NULL "bible_import_file: NULL path"
/* An empty path ends here too, because only a null one is caught before open. */
#define ORVO_MSG_IMPORT_OPEN "bible_import_file: cannot open file"
/* Stands for a failed fstat, anything but a regular file, an empty file, and one above 64 MiB:
   67108864 bytes pass, 67108865 do not. */
#define ORVO_MSG_IMPORT_SIZE "bible_import_file: bad size"
#define ORVO_MSG_IMPORT_OOM "bible_import_file: out of memory"
/* The file was read but no line was stored: each was blank, or a NUL came before the first text. */
#define ORVO_MSG_IMPORT_EMPTY "bible_import_file: no verses found"
/* Unlike bible_load, the import learns of a full table only when it appends the finished record,
   so a bad path, size or content is reported first. */
#define ORVO_MSG_IMPORT_FULL "bible_import_file: max loaded versions reached"

/* The whole table, for checks that walk every message. */
#define ORVO_MESSAGE_LIST                                                                        \
  ORVO_MSG_LOAD_NULL, ORVO_MSG_LOAD_UNKNOWN, ORVO_MSG_LOAD_FULL, ORVO_MSG_LOAD_OOM,              \
      ORVO_MSG_LOAD_TOO_SMALL, ORVO_MSG_LOAD_CORRUPT, ORVO_MSG_LOAD_BAD_MAGIC,                   \
      ORVO_MSG_LOAD_BAD_COUNTS, ORVO_MSG_LOAD_TRUNCATED_BLOB, ORVO_MSG_LOAD_TRUNCATED_DATA,      \
      ORVO_MSG_LOAD_INCONSISTENT, ORVO_MSG_LOOKUP_NULL, ORVO_MSG_LOOKUP_NO_VERSION,              \
      ORVO_MSG_LOOKUP_SYNTAX, ORVO_MSG_LOOKUP_UNKNOWN_BOOK, ORVO_MSG_LOOKUP_NO_BOOK,             \
      ORVO_MSG_LOOKUP_NO_CHAPTER, ORVO_MSG_LOOKUP_NO_VERSE, ORVO_MSG_LOOKUP_NO_TEXT,             \
      ORVO_MSG_TEXT_NO_VERSION, ORVO_MSG_TEXT_UNKNOWN_BOOK, ORVO_MSG_TEXT_NO_BOOK,               \
      ORVO_MSG_TEXT_NO_VERSE, ORVO_MSG_CHAPTER_NO_VERSION, ORVO_MSG_CHAPTER_UNKNOWN_BOOK,        \
      ORVO_MSG_CHAPTER_NO_BOOK, ORVO_MSG_CHAPTER_NO_CHAPTER, ORVO_MSG_SEARCH_EMPTY,              \
      ORVO_MSG_SEARCH_SHORT, ORVO_MSG_SEARCH_HIT_LIMIT, ORVO_MSG_FIELD_INDEX,                    \
      ORVO_MSG_FIELD_UNKNOWN, ORVO_MSG_XREF_NULL, ORVO_MSG_XREF_SYNTAX,                          \
      ORVO_MSG_XREF_UNKNOWN_BOOK, ORVO_MSG_XREF_OOM, ORVO_MSG_IMPORT_NULL, ORVO_MSG_IMPORT_OPEN, \
      ORVO_MSG_IMPORT_SIZE, ORVO_MSG_IMPORT_OOM, ORVO_MSG_IMPORT_EMPTY, ORVO_MSG_IMPORT_FULL

#endif /* ORVO_MESSAGES_H */
