/*
 * The loaded-version record: one built-in or imported version as the thread
 * holds it, the arithmetic that addresses its verses, and its place in the
 * thread's table of records.
 *
 * A record's chapters lie in book-slot order: the chapters of slot 0, then
 * those of slot 1, and so on; chapter k holds the verses F(k) .. F(k) + N(k)
 * - 1. Verse i's text is the NUL-terminated string at text + offsets[i]; the
 * last offset is the length of the text block.
 */
#ifndef ORVO_RECORD_H
#define ORVO_RECORD_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

struct VersionInfo;

/* One loaded or imported version. A built-in version's arrays are slices of
 * one heap block (`block`); an imported version's are allocations of their
 * own (block null). */
typedef struct LoadedVersion {
  int active;
  void *block;
  const struct VersionInfo *info; /* the catalogue row; null for an imported version */
  int book_count;
  int verse_count;
  int chapter_count;
  uint16_t *book_numbers;        /* book_count */
  uint16_t *chapters_per_book;   /* book_count */
  uint32_t *chapter_first_verse; /* chapter_count */
  uint32_t *chapter_verse_count; /* chapter_count */
  uint32_t *verse_offsets;       /* verse_count + 1; last entry = text length */
  char *text;                    /* verse texts, each NUL-terminated */
} LoadedVersion;

/* Releases the block of a record (or its six arrays) and zeroes it. */
void orvo_record_release(LoadedVersion *v);

/* Lowest book slot of v holding book number, or -1. */
int orvo_record_book_slot(const LoadedVersion *v, int number);

/* Chapter index of chapter (1-based) of slot: the chapters of all earlier
 * slots, then chapter - 1. No range checks. */
long orvo_record_chapter_index(const LoadedVersion *v, int slot, int chapter);

/* Verse index of (slot, chapter, verse), all checks in order, or -1. */
int orvo_record_verse_index(const LoadedVersion *v, int slot, int chapter, int verse);

/* The text of verse index i and its length, or null when i is outside the
 * record or the record has no text. Never reads past the text block. */
const char *orvo_record_verse_text(const LoadedVersion *v, long i, size_t *len);

/* Where a verse index lies: its book slot (-1 for a record without books),
 * its chapter in that book and its verse in that chapter, both from 1. */
typedef struct VersePosition {
  int slot;
  long chapter;
  long verse;
} VersePosition;

/* A cache for orvo_record_position over one record: whether its chapters
 * tile the verses in order. Zero-initialise; it follows the record it is
 * given. */
typedef struct ChapterMap {
  const LoadedVersion *v;
  int tiled;
} ChapterMap;

/* The inverse of orvo_record_verse_index, for verse index k. The chapter is
 * the first c, in chapter order, with F(c) <= k < F(c) + N(c) as unsigned
 * 32-bit numbers, else chapter 0; the slot is the one whose running total of
 * chapters holds c, else the last slot with the chapter counted on from the
 * end of the total. */
void orvo_record_position(ChapterMap *map, const LoadedVersion *v, uint32_t k, VersePosition *out);

struct ThreadState;

/* 1 when the table of st holds 64 records, else 0. */
int orvo_records_full(const struct ThreadState *st);

/* Appends v to the table of st (the calling thread's state) and makes it
 * current; the table owns its arrays from then on (released when the thread
 * ends). When the table is full, stores full_message and returns -1, v
 * untouched; else 0. */
int orvo_record_append(struct ThreadState *st, const LoadedVersion *v, const char *full_message);

#ifdef __cplusplus
}
#endif

#endif /* ORVO_RECORD_H */
