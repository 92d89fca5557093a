#include "thread_state.h"

#include <atomic>

#include "orvo_bible.h"

namespace {

std::vector<std::string> g_preload;
std::atomic<int> g_ready{0};
thread_local bool t_ready = false;

}  // namespace

void serve_set_preload(const std::vector<std::string> &ids) { g_preload = ids; }

const std::vector<std::string> &serve_preload() { return g_preload; }

void serve_thread_enter() {
  if (t_ready) return;
  t_ready = true;
  // The list was checked on start-up; a failure here (out of memory) only
  // means the version is loaded later by the request that needs it.
  for (const std::string &id : g_preload) bible_load(id.c_str());
  g_ready.fetch_add(1, std::memory_order_relaxed);
}

int serve_threads_ready() { return g_ready.load(std::memory_order_relaxed); }
