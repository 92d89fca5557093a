// The heap wrappers and, in test builds, the allocation-failure seam.
#include "heap.h"

#include <stdlib.h>
#include <string.h>

#ifdef ORVO_BIBLE_ALLOC_SEAM
static __thread long alloc_fail_after = -1;
static __thread long alloc_attempts;

extern "C" void orvo_alloc_fail_after(long after) {
  alloc_fail_after = after;
  alloc_attempts = 0;
}

extern "C" long orvo_alloc_count(void) { return alloc_attempts; }

static bool alloc_should_fail(void) {
  long n = alloc_attempts++;
  return alloc_fail_after >= 0 && n >= alloc_fail_after;
}
#else
static inline bool alloc_should_fail(void) { return false; }
#endif

extern "C" void *orvo_malloc(size_t n) {
  if (alloc_should_fail()) return nullptr;
  return malloc(n ? n : 1);
}

extern "C" void *orvo_calloc(size_t count, size_t size) {
  if (alloc_should_fail()) return nullptr;
  if (count == 0 || size == 0) count = size = 1;
  return calloc(count, size);
}

extern "C" void *orvo_realloc(void *p, size_t n) {
  if (alloc_should_fail()) return nullptr;
  return realloc(p, n ? n : 1);
}

extern "C" void orvo_free(void *p) { free(p); }

extern "C" char *orvo_strndup(const char *s, size_t n) {
  char *p = static_cast<char *>(orvo_malloc(n + 1));
  if (!p) return nullptr;
  memcpy(p, s, n);
  p[n] = '\0';
  return p;
}
