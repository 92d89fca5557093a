// The per-thread context: the thread-local state, error reporting and the
// release of a thread's memory when the thread ends.
#include "context.h"

#include <string.h>

#include "import.h"
#include "record.h"
#include "search.h"

// Plain __thread variables with static initial values: zero-filled except
// the current-version index. The dynamic loader gives every thread its own
// copy, also when the library is opened with dlopen.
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

extern "C" void orvo_set_error(const char *msg) {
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

namespace {

// Releases what the thread owns when it ends: its records, its hits and its
// import scratch. A thread that never allocates never creates one.
struct ThreadReaper {
  bool armed = false;
  ~ThreadReaper() {
    if (!armed) return;
    for (int i = 0; i < ORVO_LOADED_COUNT; i++) orvo_record_release(&ORVO_LOADED[i]);
    ORVO_LOADED_COUNT = 0;
    ORVO_LAST_VERSION = -1;
    orvo_release_hits();
    orvo_release_import();
  }
};

thread_local ThreadReaper reaper;

}  // namespace

extern "C" void orvo_thread_hold(void) { reaper.armed = true; }
