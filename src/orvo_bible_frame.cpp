// Library frame: the per-thread context, error reporting, the heap wrappers
// and the release of a thread's memory when the thread ends.
#include <stdlib.h>
#include <string.h>

#include "orvo_bible_internal.h"

// The thread context. Plain __thread variables with static initial values:
// zero-filled except the current-version index. The dynamic loader gives
// every thread its own copy, also when the library is opened with dlopen.
__thread int ORVO_LAST_VERSION = -1;
__thread int ORVO_LOADED_COUNT;
__thread LoadedVersion ORVO_LOADED[ORVO_MAX_LOADED];
__thread char ORVO_TEXT_BUF[ORVO_TEXT_BUF_SIZE];
__thread char ORVO_CHAPTER_BUF[ORVO_CHAPTER_BUF_SIZE];
__thread char ORVO_JSON_BUF[ORVO_JSON_BUF_SIZE];
__thread SearchHit ORVO_HITS[ORVO_MAX_HITS];
__thread int ORVO_HIT_COUNT;
__thread char *ORVO_IMP_BUF;
__thread ImportLines ORVO_IMP;
__thread char ORVO_ERR_BUF[ORVO_ERR_BUF_SIZE];

extern "C" const char ORVO_EMPTY[1] = "";

extern "C" void orvo_bible_set_error(const char *msg) {
  if (!msg) msg = "";
  size_t n = strnlen(msg, ORVO_ERR_BUF_SIZE - 1);
  memcpy(ORVO_ERR_BUF, msg, n);
  ORVO_ERR_BUF[n] = '\0';
}

extern "C" const char *bible_last_error(void) { return ORVO_ERR_BUF; }

extern "C" const char *orvo_text_last(void) { return ORVO_TEXT_BUF; }

extern "C" const LoadedVersion *orvo_current_version(void) {
  int i = ORVO_LAST_VERSION;
  if (i < 0 || i >= ORVO_LOADED_COUNT) return nullptr;
  return &ORVO_LOADED[i];
}

extern "C" void orvo_release_version(LoadedVersion *v) {
  orvo_free(v->book_numbers);
  orvo_free(v->chapters_per_book);
  orvo_free(v->chapter_first_verse);
  orvo_free(v->chapter_verse_count);
  orvo_free(v->verse_offsets);
  orvo_free(v->text);
  memset(v, 0, sizeof *v);
}

extern "C" void orvo_release_hits(void) {
  for (int i = 0; i < ORVO_HIT_COUNT; i++) {
    SearchHit *h = &ORVO_HITS[i];
    orvo_free(h->text);
    orvo_free(h->snippet);
    orvo_free(h->version);
    h->text = h->snippet = h->version = nullptr;
  }
  ORVO_HIT_COUNT = 0;
}

extern "C" void orvo_release_import(void) {
  if (ORVO_IMP.lines) {
    for (int i = 0; i < ORVO_IMP.line_count; i++) orvo_free(ORVO_IMP.lines[i]);
  }
  orvo_free(ORVO_IMP.lines);
  orvo_free(ORVO_IMP.line_lengths);
  orvo_free(ORVO_IMP_BUF);
  ORVO_IMP.lines = nullptr;
  ORVO_IMP.line_lengths = nullptr;
  ORVO_IMP.line_count = 0;
  ORVO_IMP_BUF = nullptr;
}

namespace {

// Releases what the thread owns when it ends: its records, its hits and its
// import scratch. A thread that never allocates never creates one.
struct ThreadReaper {
  bool armed = false;
  ~ThreadReaper() {
    if (!armed) return;
    for (int i = 0; i < ORVO_LOADED_COUNT; i++) orvo_release_version(&ORVO_LOADED[i]);
    ORVO_LOADED_COUNT = 0;
    ORVO_LAST_VERSION = -1;
    orvo_release_hits();
    orvo_release_import();
  }
};

thread_local ThreadReaper reaper;

}  // namespace

extern "C" void orvo_thread_hold(void) { reaper.armed = true; }

// ---- heap ----------------------------------------------------------------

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
