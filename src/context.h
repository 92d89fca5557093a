/*
 * The per-thread context: every piece of mutable state the library has, one
 * copy per thread, and the error buffer. This is the lowest layer; records,
 * retrieval, search and import all keep their state here.
 *
 * Thread-local storage holds only a pointer and the 512-byte error buffer;
 * the rest lives in a ThreadState made on the thread's first call that needs
 * one.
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
  ORVO_MAX_LOADED = ORVO_BIBLE_MAX_LOADED,
  ORVO_TEXT_BUF_SIZE = ORVO_BIBLE_TEXT_BUF_SIZE,
  ORVO_CHAPTER_BUF_SIZE = ORVO_BIBLE_CHAPTER_BUF_SIZE,
  ORVO_JSON_BUF_SIZE = 16384,
  ORVO_ERR_BUF_SIZE = 512,
  ORVO_MAX_HITS = ORVO_BIBLE_MAX_HITS,
  ORVO_QBUF_SIZE = ORVO_BIBLE_QUERY_MAX + 1,
  ORVO_REF_SIZE = 128
};

/* One search hit; the three pointers are owned by the hit table. */
typedef struct SearchHit {
  char *text;
  char *snippet;
  char ref[ORVO_REF_SIZE];
  char *version;
} SearchHit;

/* Everything a thread holds beyond its error text. Created on the thread's
 * first call that needs it, zero-filled (no version current), as one
 * anonymous mapping, so that pages are only paid for once written; released
 * when the thread ends. Threads that never call the library pay only the
 * few bytes of thread-local storage that point here. */
typedef struct ThreadState {
  int last_version; /* index of the current version, -1 for none */
  int loaded_count;
  int hit_count;
  LoadedVersion loaded[ORVO_MAX_LOADED];
  unsigned char qbuf[ORVO_QBUF_SIZE]; /* the last search's folded query */
  char text[ORVO_TEXT_BUF_SIZE];
  char json[ORVO_JSON_BUF_SIZE];
  char chapter[ORVO_CHAPTER_BUF_SIZE];
  SearchHit hits[ORVO_MAX_HITS];
} ThreadState;

/* The calling thread's state, or null when it has none yet. */
ThreadState *orvo_state(void);

/* The calling thread's state, created on first use; null when that
 * allocation fails (the thread then stays without state). A state made
 * while the thread is ending (from a host's thread-exit destructor) is
 * released as well. */
ThreadState *orvo_state_get(void);

/* The thread's error buffer (thread-local storage, always present). */
extern __thread char ORVO_ERR_BUF[ORVO_ERR_BUF_SIZE];

/* The library's constant empty string. */
extern const char ORVO_EMPTY[1];

/* Stores msg in the thread's error buffer, cut to 511 bytes, NUL-terminated. */
void orvo_set_error(const char *msg);

/* The current version, or null when the thread has none. */
const LoadedVersion *orvo_current_version(void);

#if defined(ORVO_BIBLE_TEST_ACCESS) || defined(ORVO_BIBLE_ALLOC_SEAM)
/* Tests, benchmarks and fuzzers reach the state through these names; the
 * state is created when absent (abort when it cannot be). Defined in the
 * builds with the allocation-failure seam. */
ThreadState *orvo_test_state(void);
/* States of all threads made and not yet released. */
long orvo_test_live_states(void);
#endif

#ifdef ORVO_BIBLE_TEST_ACCESS
#define ORVO_LAST_VERSION (orvo_test_state()->last_version)
#define ORVO_LOADED_COUNT (orvo_test_state()->loaded_count)
#define ORVO_LOADED (orvo_test_state()->loaded)
#define ORVO_TEXT_BUF (orvo_test_state()->text)
#define ORVO_CHAPTER_BUF (orvo_test_state()->chapter)
#define ORVO_JSON_BUF (orvo_test_state()->json)
#define ORVO_HITS (orvo_test_state()->hits)
#define ORVO_HIT_COUNT (orvo_test_state()->hit_count)
#endif

#ifdef __cplusplus
}
#endif

#endif /* ORVO_CONTEXT_H */
