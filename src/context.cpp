// The per-thread context: the thread's state, error reporting and the
// release of a thread's memory when the thread ends.
#include "context.h"

#include <pthread.h>
#include <stdlib.h>
#include <string.h>

#include <atomic>

#include "heap.h"
#include "record.h"
#include "search.h"

// Thread-local storage: the state pointer and the error buffer, zero-filled.
// The dynamic loader gives every thread its own copy, also when the library
// is opened with dlopen; its size is what every thread of the host pays.
static __thread ThreadState *state;
__thread char ORVO_ERR_BUF[ORVO_ERR_BUF_SIZE];

extern "C" const char ORVO_EMPTY[1] = "";

namespace {

#ifdef ORVO_BIBLE_ALLOC_SEAM
std::atomic<long> live_states{0};  // test builds: states made and not yet released
#define ORVO_COUNT_STATE(d) live_states.fetch_add(d, std::memory_order_relaxed)
#else
#define ORVO_COUNT_STATE(d) ((void)0)
#endif

pthread_key_t exit_key;
bool exit_key_made = false;
pthread_once_t exit_key_once = PTHREAD_ONCE_INIT;

// Releases a thread's state when it ends. The key's value is set again
// whenever a state is made, so a state made by a host's destructor while the
// thread ends (after this ran) makes the C library run this once more.
void release_state(void *value) {
  ThreadState *st = static_cast<ThreadState *>(value);
  if (!st || st != state) return;
  for (int i = 0; i < st->loaded_count; i++) orvo_record_release(&st->loaded[i]);
  orvo_release_hits();
  state = nullptr;
  orvo_unmap(st, sizeof *st);
  ORVO_COUNT_STATE(-1);
}

void make_exit_key() { exit_key_made = pthread_key_create(&exit_key, release_state) == 0; }

}  // namespace

extern "C" ThreadState *orvo_state(void) { return state; }

extern "C" ThreadState *orvo_state_get(void) {
  if (state) return state;
  pthread_once(&exit_key_once, make_exit_key);
  if (!exit_key_made) return nullptr;  // no way to release it: refuse like a failed allocation
  ThreadState *st = static_cast<ThreadState *>(orvo_map_zeroed(sizeof(ThreadState)));
  if (!st) return nullptr;
  if (pthread_setspecific(exit_key, st) != 0) {
    orvo_unmap(st, sizeof *st);
    return nullptr;
  }
  st->last_version = -1;
  state = st;
  ORVO_COUNT_STATE(1);
  return st;
}

#ifdef ORVO_BIBLE_ALLOC_SEAM
extern "C" long orvo_test_live_states(void) { return live_states.load(); }

extern "C" ThreadState *orvo_test_state(void) {
  if (state) return state;
  // Made outside the seam: a test's own reads neither count nor fail.
  orvo_alloc_pause(1);
  ThreadState *st = orvo_state_get();
  orvo_alloc_pause(0);
  if (!st) abort();
  return st;
}
#endif

extern "C" void orvo_set_error(const char *msg) {
  if (!msg) msg = "";
  size_t n = strnlen(msg, ORVO_ERR_BUF_SIZE - 1);
  memcpy(ORVO_ERR_BUF, msg, n);
  ORVO_ERR_BUF[n] = '\0';
}

extern "C" const char *bible_last_error(void) { return ORVO_ERR_BUF; }

extern "C" const char *orvo_text_last(void) {
  ThreadState *st = orvo_state_get();
  return st ? st->text : ORVO_EMPTY;
}

extern "C" const LoadedVersion *orvo_current_version(void) {
  const ThreadState *st = state;
  if (!st) return nullptr;
  int i = st->last_version;
  if (i < 0 || i >= st->loaded_count) return nullptr;
  return &st->loaded[i];
}
