/*
 * The library's heap: every allocation goes through these wrappers, so the
 * test build can make any one of them fail.
 */
#ifndef ORVO_HEAP_H
#define ORVO_HEAP_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* malloc, calloc and realloc that never ask for 0 bytes (they ask for 1);
 * null on failure. */
void *orvo_malloc(size_t n);
void *orvo_calloc(size_t count, size_t size);
void *orvo_realloc(void *p, size_t n);
/* free. */
void orvo_free(void *p);
/* A heap copy of the n bytes at s with a NUL after them, or null. */
char *orvo_strndup(const char *s, size_t n);

#ifdef ORVO_BIBLE_ALLOC_SEAM
/* Test seam: the next `after` allocations succeed, then every one fails
 * until reset. after < 0 disables failures. Counts per thread. */
void orvo_alloc_fail_after(long after);
/* Allocations attempted on this thread since the last reset. */
long orvo_alloc_count(void);
#endif

#ifdef __cplusplus
}
#endif

#endif /* ORVO_HEAP_H */
