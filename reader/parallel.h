// Work shared out on threads of the reader's own: worker() on up to
// `threads` new threads, and on_caller() on the calling thread meanwhile;
// then all are waited for. A thread that cannot be started is done without
// (its share falls to the others, or to the caller), so the workers take
// their items from a shared counter rather than a fixed share each.
#ifndef ORVO_READER_PARALLEL_H
#define ORVO_READER_PARALLEL_H

#include <stddef.h>

#include <exception>
#include <thread>
#include <vector>

// The threads a machine offers (one at least).
inline size_t reader_cores(void) {
  const unsigned n = std::thread::hardware_concurrency();
  return n ? n : 1;
}

template <class W, class C>
void reader_on_threads(size_t threads, W worker, C on_caller) {
  std::vector<std::thread> pool;
  try {
    for (size_t t = 0; t < threads; t++) pool.emplace_back(worker);
  } catch (const std::exception &) {
    // fewer threads (or none)
  }
  on_caller();
  for (std::thread &t : pool) t.join();
}

#endif
