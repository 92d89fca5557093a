// Data built once per process and then read by every thread: the first
// thread that asks builds it while any other thread asking for the same
// waits; once published, reading is one atomic load, no lock.
#ifndef ORVO_READER_ONCE_H
#define ORVO_READER_ONCE_H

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

#endif
