// Per-thread state of the reader: its error text, its JSON result and its
// caches. Everything is private to the calling thread; heap parts are made
// on first use and released when the thread ends.
#ifndef ORVO_READER_CONTEXT_H
#define ORVO_READER_CONTEXT_H

#include <stddef.h>

#include "orvo_bible_reader.h"
#include "yyjson.h"

typedef orvo_reader_error_code ReaderCode;

enum { READER_ERR_SIZE = 512, READER_QUOTE_MAX = 40 };

// Writes "fn: <formatted reason>" into the thread's error buffer (cut to
// 511 bytes) and code as the kind of the failure. Always returns -1, so a
// failing path can `return reader_fail(...)`.
int reader_fail(ReaderCode code, const char *fn, const char *fmt, ...)
    __attribute__((format(printf, 3, 4)));

// reader_fail(ORVO_READER_E_NO_MEMORY, fn, "out of memory").
int reader_oom(const char *fn);

// The same for a result 1 (understood, nothing found): returns 1.
int reader_note(ReaderCode code, const char *fn, const char *fmt, ...)
    __attribute__((format(printf, 3, 4)));

// Sets the error text to the whole line (already "fn: reason") and the code.
void reader_set_error(ReaderCode code, const char *line);

// Sets the code alone (ORVO_READER_OK after a success).
void reader_set_code(ReaderCode code);

// The thread's error buffer, and the kind of the last call's outcome.
const char *reader_error(void);
ReaderCode reader_code(void);

// Writes s[0..n) quoted into out (size >= READER_QUOTE_SIZE): a double quote,
// at most 40 bytes of input (cut at a character boundary, "..." after the
// closing quote when cut), control bytes, quotes, backslashes and bytes that
// are not UTF-8 escaped. Returns out.
enum { READER_QUOTE_SIZE = 4 * READER_QUOTE_MAX + 8 };
const char *reader_quote(const char *s, size_t n, char *out);

// ---- the JSON result ----------------------------------------------------

// Replaces the thread's result with text (a heap block from reader_alc(),
// now owned by the thread), or clears it with NULL.
void reader_set_result(char *text, size_t len);

// The thread's result, or "".
const char *reader_result(void);

// ---- memory ---------------------------------------------------------------

// Every heap block of the reader, yyjson documents included, comes from these.
void *reader_malloc(size_t n);
void *reader_realloc(void *p, size_t n);
void reader_free(void *p);

// A yyjson allocator over reader_malloc/realloc/free.
const yyjson_alc *reader_alc(void);

// Test seam: the next `after` allocations of the calling thread succeed, then
// every one fails until reset with -1.
void reader_alloc_fail_after(long after);

// The seam's count now (-1 when off), so work done for the thread on a
// thread of the reader's own can carry it.
long reader_alloc_seam(void);

// Registers the release of the thread's heap state at thread exit; cheap
// after the first call on a thread.
void reader_thread_hold(void);

// Called at thread exit by the context; each subsystem holding heap memory
// releases it here.
void reader_release_versions(void);
void reader_release_passage(void);
void reader_release_aligned(void);
void reader_release_search(void);

#endif
