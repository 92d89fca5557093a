/*
 * The per-thread context: every piece of mutable state the library has, one
 * copy per thread, and the error buffer. This is the lowest layer; records,
 * retrieval, search and import all keep their state here.
 */
#ifndef ORVO_CONTEXT_H
#define ORVO_CONTEXT_H

#include <stddef.h>
#include <stdint.h>

#include "orvo_bible.h"
#include "record.h"

#ifdef __cplusplus
extern "C" {
#endif

enum {
  ORVO_MAX_LOADED = 64,
  ORVO_TEXT_BUF_SIZE = 65536,
  ORVO_CHAPTER_BUF_SIZE = 262144,
  ORVO_JSON_BUF_SIZE = 16384,
  ORVO_ERR_BUF_SIZE = 512,
  ORVO_MAX_HITS = ORVO_BIBLE_MAX_HITS,
  ORVO_QBUF_SIZE = 256,
  ORVO_REF_SIZE = 128
};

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
void orvo_set_error(const char *msg);

/* Makes sure the calling thread releases its records, hits and import
 * scratch when it ends. Called by every operation that makes the thread own
 * heap memory; cheap after the first call on a thread. */
void orvo_thread_hold(void);

/* The current version, or null when the thread has none. */
const LoadedVersion *orvo_current_version(void);

#ifdef __cplusplus
}
#endif

#endif /* ORVO_CONTEXT_H */
