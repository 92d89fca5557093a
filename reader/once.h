// Data built once per process and then read by every thread: the first
// thread that asks builds it while any other thread asking for the same
// waits; once published, reading is one atomic load, no lock.
#ifndef ORVO_READER_ONCE_H
#define ORVO_READER_ONCE_H

#include <stddef.h>

#include <atomic>

struct ReaderOnce {
  std::atomic<void *> value{nullptr};
  bool building = false;  // guarded by the module's one mutex
};

// The value of o, built by build(ctx) when no thread has published one yet.
// A build that fails (returns NULL, with its message set on the calling
// thread) publishes nothing: the next caller tries again.
void *reader_once_build(ReaderOnce *o, void *(*build)(void *ctx), void *ctx);

inline void *reader_once(ReaderOnce *o, void *(*build)(void *ctx), void *ctx) {
  void *v = o->value.load(std::memory_order_acquire);
  return v ? v : reader_once_build(o, build, ctx);
}

// The published value, or NULL (for release at exit and usage figures).
inline void *reader_once_peek(const ReaderOnce *o) {
  return o->value.load(std::memory_order_acquire);
}

// ---- the budget of once-built data --------------------------------------

// Sets the most bytes of once-built data the process keeps (0: no limit).
void reader_budget_set(size_t bytes);

// The budget (0: none) and the bytes of once-built data held now.
size_t reader_budget(void);
size_t reader_budget_used(void);

// 0 when a build may start; -1 with "fn: memory budget of N MB reached"
// (ORVO_READER_E_NO_MEMORY) when the data held has reached the budget. A
// build that starts below the budget may end above it by its own size.
int reader_budget_check(const char *fn);

// Counts a published value's bytes against the budget.
void reader_budget_add(size_t bytes);

// The most one build adds, with room to spare: a corpus, folded copy or
// word index of the largest version takes a fraction of it.
enum : size_t { READER_BUILD_ROOM = (size_t)64 << 20 };

// Whether `builds` builds may run at once: there is no budget, or it has
// READER_BUILD_ROOM left for each, so together they stay within it.
bool reader_budget_room(size_t builds);

#endif
