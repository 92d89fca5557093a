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
/* A block of n bytes for a large record, released with orvo_free: from
 * 1 MB on it starts on a 2 MB boundary, is rounded up to whole 2 MB and is
 * marked for transparent huge pages, so that its first writes cost a few
 * page faults, not one per 4 KB. Null on failure. */
void *orvo_malloc_large(size_t n);
/* Gives back the end of block p beyond n bytes (n no larger than its size).
 * Never fails: returns p itself when the allocator keeps the block whole.
 * Not a failure point of the test seam, since nothing is asked of the heap. */
void *orvo_shrink(void *p, size_t n);
/* A heap copy of the n bytes at s with a NUL after them, or null. */
char *orvo_strndup(const char *s, size_t n);

/* n bytes of zero-filled anonymous memory, its pages only backed once
 * written, or null; counted by the test seam like every allocation. The
 * leak checker scans it for pointers. Release with orvo_unmap(p, n). */
void *orvo_map_zeroed(size_t n);
void orvo_unmap(void *p, size_t n);

#ifdef ORVO_BIBLE_ALLOC_SEAM
/* Test seam: the next `after` allocations succeed, then every one fails
 * until reset. after < 0 disables failures. Counts per thread. */
void orvo_alloc_fail_after(long after);
/* Allocations attempted on this thread since the last reset. */
long orvo_alloc_count(void);
/* While paused (nonzero), allocations on this thread neither count nor fail. */
void orvo_alloc_pause(int paused);
#endif

#ifdef __cplusplus
}
#endif

#endif /* ORVO_HEAP_H */
