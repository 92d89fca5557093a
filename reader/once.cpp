// The slow path of reader_once: the one mutex and condition variable that
// every once-built value of the reader shares (builds are rare).
#include "once.h"

#include <condition_variable>
#include <mutex>

namespace {

std::mutex g_mutex;
std::condition_variable g_built;

}  // namespace

void *reader_once_build(ReaderOnce *o, void *(*build)(void *ctx), void *ctx) {
  {
    std::unique_lock<std::mutex> lock(g_mutex);
    for (;;) {
      void *v = o->value.load(std::memory_order_acquire);
      if (v) return v;
      if (!o->building) break;
      g_built.wait(lock);
    }
    o->building = true;
  }
  void *v = build(ctx);
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    o->building = false;
    if (v) o->value.store(v, std::memory_order_release);
  }
  g_built.notify_all();
  return v;
}
