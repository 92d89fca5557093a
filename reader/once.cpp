// The slow path of reader_once: the one mutex and condition variable that
// every once-built value of the reader shares (builds are rare).
#include "once.h"

#include <condition_variable>
#include <mutex>

#include "reader_context.h"

namespace {

std::mutex g_mutex;
std::condition_variable g_built;
std::atomic<size_t> g_budget{0};
std::atomic<size_t> g_used{0};

}  // namespace

void *reader_once_build(ReaderOnce *o, void *(*build)(void *ctx), void *ctx) {
  {
    std::unique_lock<std::mutex> lock(g_mutex);
    // Both fields are tested again after every wake, since the condition variable serves all
    // values and the wake may concern another one. After a failed build a waiter finds no value
    // and no builder, and builds it itself.
    for (;;) {
      void *v = o->value.load(std::memory_order_acquire);
      if (v) return v;
      if (!o->building) break;
      g_built.wait(lock);
    }
    o->building = true;
  }
  // Runs without the mutex, so other values can be built meanwhile. The build must not ask for its
  // own value, or it would wait for itself.
  void *v = build(ctx);
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    o->building = false;
    if (v) o->value.store(v, std::memory_order_release);
  }
  g_built.notify_all();
  return v;
}

void reader_budget_set(size_t bytes) { g_budget.store(bytes, std::memory_order_relaxed); }

size_t reader_budget(void) { return g_budget.load(std::memory_order_relaxed); }

size_t reader_budget_used(void) { return g_used.load(std::memory_order_relaxed); }

int reader_budget_check(const char *fn) {
  const size_t budget = g_budget.load(std::memory_order_relaxed);
  if (budget == 0 || g_used.load(std::memory_order_relaxed) < budget) return 0;
  return reader_fail(ORVO_READER_E_NO_MEMORY, fn, "memory budget of %zu MB reached", budget >> 20);
}

void reader_budget_add(size_t bytes) { g_used.fetch_add(bytes, std::memory_order_relaxed); }

bool reader_budget_room(size_t builds) {
  const size_t budget = g_budget.load(std::memory_order_relaxed);
  if (budget == 0) return true;
  const size_t used = g_used.load(std::memory_order_relaxed);
  // The first test keeps the unsigned subtraction from wrapping. With 200 MB of budget and 50 MB
  // used, 150 / 64 gives 2: two builds fit, three do not.
  return used <= budget && builds <= (budget - used) / READER_BUILD_ROOM;
}
