/*
 * Internal declarations shared by the library's subsystems. Nothing here is
 * exported: the shared object is built with hidden visibility and only the
 * functions of orvo_bible.h are visible to hosts.
 */
#ifndef ORVO_BIBLE_INTERNAL_H
#define ORVO_BIBLE_INTERNAL_H

#include <stddef.h>
#include <stdint.h>

#include "orvo_bible.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- frame: per-thread context -------------------------------------- */

enum {
  ORVO_MAX_LOADED = 64,
  ORVO_TEXT_BUF_SIZE = 65536,
  ORVO_CHAPTER_BUF_SIZE = 262144,
  ORVO_JSON_BUF_SIZE = 16384,
  ORVO_ERR_BUF_SIZE = 512,
  ORVO_MAX_HITS = 4096,
  ORVO_QBUF_SIZE = 256,
  ORVO_REF_SIZE = 128
};

/* One row of the built-in catalogue. */
typedef struct VersionInfo {
  const char *id;
  const char *name;
  const char *lang;
  int32_t verses;
  int32_t books;
  const unsigned char *blob;
  uint64_t blob_size;
} VersionInfo;

/* One loaded or imported version. Each array is its own heap allocation. */
typedef struct LoadedVersion {
  int active;
  const VersionInfo *info; /* null for an imported version */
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

/* One search hit; the three pointers are owned by the hit table. */
typedef struct SearchHit {
  char *text;
  char *snippet;
  char ref[ORVO_REF_SIZE];
  char *version;
} SearchHit;

/* Line table of the last imported file. */
typedef struct ImportLines {
  char **lines;
  uint32_t *line_lengths;
  int line_count;
} ImportLines;

/* The thread-local variables. Plain __thread POD: static initial values, no
 * constructors, usable from a library opened with dlopen. */
extern __thread int ORVO_LAST_VERSION; /* starts at -1 */
extern __thread int ORVO_LOADED_COUNT;
extern __thread LoadedVersion ORVO_LOADED[ORVO_MAX_LOADED];
extern __thread char ORVO_TEXT_BUF[ORVO_TEXT_BUF_SIZE];
extern __thread char ORVO_CHAPTER_BUF[ORVO_CHAPTER_BUF_SIZE];
extern __thread char ORVO_JSON_BUF[ORVO_JSON_BUF_SIZE];
extern __thread SearchHit ORVO_HITS[ORVO_MAX_HITS];
extern __thread int ORVO_HIT_COUNT;
extern __thread char *ORVO_IMP_BUF;
extern __thread ImportLines ORVO_IMP;
extern __thread char ORVO_ERR_BUF[ORVO_ERR_BUF_SIZE];

/* The library's constant empty string. */
extern const char ORVO_EMPTY[1];

/* Stores msg in the thread's error buffer, cut to 511 bytes, NUL-terminated. */
void orvo_bible_set_error(const char *msg);

/* Makes sure the calling thread releases its records, hits and import
 * scratch when it ends. Called by every operation that makes the thread own
 * heap memory; cheap after the first call on a thread. */
void orvo_thread_hold(void);

/* The current version, or null when the thread has none. */
const LoadedVersion *orvo_current_version(void);

/* Releases the six arrays of a record and zeroes it. */
void orvo_release_version(LoadedVersion *v);

/* Releases the thread's search hits and sets the count to 0. */
void orvo_release_hits(void);

/* Releases the thread's import scratch (file text and line table). */
void orvo_release_import(void);

/* ---- heap: every library allocation goes through these ---------------- */
void *orvo_malloc(size_t n);
void *orvo_calloc(size_t count, size_t size);
void *orvo_realloc(void *p, size_t n);
void orvo_free(void *p);
char *orvo_strndup(const char *s, size_t n);

#ifdef ORVO_BIBLE_ALLOC_SEAM
/* Test seam: the next `after` allocations succeed, then every one fails
 * until reset. after < 0 disables failures. Counts per thread. */
void orvo_alloc_fail_after(long after);
long orvo_alloc_count(void); /* allocations attempted since the last reset */
#endif

/* ---- catalogue --------------------------------------------------------- */
extern const VersionInfo ORVO_BIBLE_VERSIONS[];
extern const int ORVO_BIBLE_VERSION_COUNT;

/* ---- cipher ------------------------------------------------------------ */
extern const uint8_t ORVO_BIBLE_AES_SBOX[256];
extern const uint8_t ORVO_BIBLE_AES_KEY[16];

/* AES-128 in counter mode: XORs `length` bytes of data in place with the
 * keystream of key from counter block iv (128-bit big-endian increment). */
void orvo_bible_aes128_ctr_xor(const uint8_t key[16], const uint8_t iv[16],
                               uint8_t *data, size_t length);
/* The same with a chosen path, for tests and benchmarks: 0 portable, 1 AES-NI.
 * Returns -1 (and does nothing) when the path is unavailable. */
int orvo_bible_aes128_ctr_xor_path(int path, const uint8_t key[16], const uint8_t iv[16],
                                   uint8_t *data, size_t length);
int orvo_bible_aes_have_aesni(void);

/* ---- container decoding ---------------------------------------------- */

/* Raw DEFLATE inflate with the contract of tinfl_decompress_mem_to_heap:
 * returns a heap buffer (release with orvo_free) and its length, or null on
 * any failure. Bytes after the final block are ignored. */
void *orvo_inflate_to_heap(const void *src, size_t src_len, size_t *out_len);

/* Deciphers, inflates, validates and splits a container into the counts and
 * arrays of record. 0 on success; -1 with a message, nothing held, record
 * unchanged. */
int orvo_bible_decode_blob(const unsigned char *blob, size_t length, LoadedVersion *record);

/* ---- loading ----------------------------------------------------------- */

/* Verse index of (slot, chapter, verse), all checks in order, or -1. */
int orvo_verse_index(const LoadedVersion *version, int slot, int chapter, int verse);

/* ---- books ------------------------------------------------------------- */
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

/* Row index 0..85 of ORVO_BOOKS that name denotes, or -1. */
int orvo_bible_find_book(const char *name);

/* Name of the first ORVO_BOOKS row with this number, or "?". */
const char *orvo_book_name(int number);

/* A reference "Book ch[:v]" split in place. */
typedef struct OrvoRef {
  char *book;      /* the book name: everything before the last blank */
  int32_t chapter; /* after the last blank */
  int32_t verse;   /* after the first colon; 0 without one */
  int has_verse;   /* 1 when the reference holds a colon */
} OrvoRef;

/* Copies ref into work (at most size - 1 bytes, NUL-terminated) and splits
 * it: the verse after the first colon, the chapter after the last blank
 * before it, the book name before that blank. Numbers are read as strtol
 * reads them in base 10 and narrowed to their low 32 bits. Returns 0, or -1
 * when there is no blank (no chapter and no book name to read). */
int orvo_parse_reference(const char *ref, char *work, size_t size, OrvoRef *out);

/* Lowest book slot of v holding book number, or -1. */
int orvo_book_slot(const LoadedVersion *v, int number);

/* ---- retrieval --------------------------------------------------------- */

/* Formats chapter `chapter` of slot into ORVO_CHAPTER_BUF; returns its length. */
size_t orvo_format_chapter(const LoadedVersion *v, int slot, int chapter);

/* ---- cross-references -------------------------------------------------- */
typedef struct CrossRefEntry {
  const char *key;
  const char *list;
} CrossRefEntry;

extern const CrossRefEntry ORVO_BIBLE_XREFS[];
extern const int ORVO_BIBLE_XREF_COUNT;

#ifdef __cplusplus
}
#endif

#endif /* ORVO_BIBLE_INTERNAL_H */
