// The heap wrappers and, in test builds, the allocation-failure seam.
#include "heap.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>

#if defined(__SANITIZE_ADDRESS__)
#define ORVO_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVO_LSAN 1
#endif
#endif
#ifdef ORVO_LSAN
#include <sanitizer/lsan_interface.h>
#endif

#ifdef ORVO_BIBLE_ALLOC_SEAM
static __thread long alloc_fail_after = -1;
static __thread long alloc_attempts;
static __thread int alloc_paused;

extern "C" void orvo_alloc_pause(int paused) { alloc_paused = paused; }

extern "C" void orvo_alloc_fail_after(long after) {
  alloc_fail_after = after;
  alloc_attempts = 0;
}

extern "C" long orvo_alloc_count(void) { return alloc_attempts; }

static bool alloc_should_fail(void) {
  if (alloc_paused) return false;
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

extern "C" void *orvo_malloc_large(size_t n) {
  // A block that fills huge pages asks the kernel for them: a 2 MB page is
  // mapped in one fault instead of 512, and those faults are most of what
  // writing fresh memory costs. Whole huge pages, since the end of the last
  // one would otherwise be mapped a small page at a time. Where transparent
  // huge pages are off, madvise fails and the block is an ordinary one.
  constexpr size_t kHuge = 2u << 20;
  if (n < kHuge / 2) return orvo_malloc(n);
  if (alloc_should_fail()) return nullptr;
  size_t whole = n > SIZE_MAX - kHuge ? n : (n + kHuge - 1) & ~(kHuge - 1);
  void *p = nullptr;
  if (posix_memalign(&p, kHuge, whole) != 0) return nullptr;
  madvise(p, whole, MADV_HUGEPAGE);
  return p;
}

extern "C" void *orvo_shrink(void *p, size_t n) {
  void *q = realloc(p, n ? n : 1);
  return q ? q : p;
}

extern "C" char *orvo_strndup(const char *s, size_t n) {
  char *p = static_cast<char *>(orvo_malloc(n + 1));
  if (!p) return nullptr;
  memcpy(p, s, n);
  p[n] = '\0';
  return p;
}

extern "C" void *orvo_map_zeroed(size_t n) {
  if (alloc_should_fail()) return nullptr;
  void *p = mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return nullptr;
#ifdef ORVO_LSAN
  __lsan_register_root_region(p, n);  // heap pointers are kept in it
#endif
  return p;
}

extern "C" void orvo_unmap(void *p, size_t n) {
  if (!p) return;
#ifdef ORVO_LSAN
  __lsan_unregister_root_region(p, n);
#endif
  munmap(p, n);
}
