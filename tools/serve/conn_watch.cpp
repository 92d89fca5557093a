#include "conn_watch.h"

#include <sys/ioctl.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// How often the watch thread looks at every connection.
constexpr auto kSweepEvery = std::chrono::milliseconds(100);

std::mutex g_lock;  // the list, the counts below and each ConnWatch::closing
ConnWatch *g_head = nullptr;
int g_open = 0;     // registered
int g_closing = 0;  // registered and shut down
uint64_t g_opened = 0;
std::atomic<uint64_t> g_changes{0};
std::atomic<int> g_live{0};          // g_open - g_closing, for readers without the lock
std::atomic<uint64_t> g_answers{0};  // the queued bytes of every connection

ConnLimits g_limits;
std::thread g_thread;
std::condition_variable g_wake;
bool g_stop = false;

int64_t now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
      .count();
}

void set_phase(ConnWatch *c, ConnPhase p, bool restart) {
  if (restart) c->since.store(now_ns(), std::memory_order_relaxed);
  c->phase.store((int)p, std::memory_order_release);
  g_changes.fetch_add(1, std::memory_order_relaxed);
}

// Shuts c's socket down: the library sees the connection end and closes it.
// Under g_lock, which keeps the socket open (the library closes it only after
// serve_conn_close, which takes the lock). A connection waiting for a request
// may still be taking an earlier answer from the kernel, so it ends after
// that; one too slow with a body or an answer is reset, which also drops
// what the kernel still holds for it.
void cut(ConnWatch *c, bool reset) {
  if (c->closing) return;
  if (reset) {
    linger now{1, 0};
    setsockopt(c->fd, SOL_SOCKET, SO_LINGER, &now, sizeof now);
  }
  shutdown(c->fd, SHUT_RDWR);
  c->closing = true;
  ++g_closing;
  g_live.store(g_open - g_closing, std::memory_order_relaxed);
}

// How many connections may be open before idle keep-alive ones are closed.
int room_threshold() {
  int headroom = std::max(1, g_limits.max_connections / 16);
  return std::max(1, g_limits.max_connections - headroom);
}

// Under g_lock: closes the kept-alive connections idle longest while more
// than the threshold are open.
void make_room() {
  while (g_open - g_closing > room_threshold()) {
    ConnWatch *oldest = nullptr;
    int64_t oldest_since = 0;
    for (ConnWatch *c = g_head; c; c = c->next) {
      if (c->closing || c->served.load(std::memory_order_relaxed) == 0 ||
          c->phase.load(std::memory_order_acquire) != (int)ConnPhase::Idle)
        continue;
      int64_t since = c->since.load(std::memory_order_relaxed);
      if (!oldest || since < oldest_since) {
        oldest = c;
        oldest_since = since;
      }
    }
    if (!oldest) return;
    cut(oldest, false);
  }
}

void sweep() {
  std::unique_lock<std::mutex> lock(g_lock);
  while (!g_stop) {
    g_wake.wait_for(lock, kSweepEvery);
    if (g_stop) break;
    int64_t now = now_ns();
    for (ConnWatch *c = g_head; c; c = c->next) {
      if (c->closing) continue;
      auto phase = (ConnPhase)c->phase.load(std::memory_order_acquire);
      double elapsed = (double)(now - c->since.load(std::memory_order_relaxed)) / 1e9;
      if (serve_conn_overdue(phase, elapsed, c->bytes.load(std::memory_order_relaxed), g_limits))
        cut(c, phase == ConnPhase::Body || phase == ConnPhase::Answer);
    }
  }
}

}  // namespace

bool serve_conn_overdue(ConnPhase phase, double elapsed, uint64_t bytes, const ConnLimits &lim) {
  double grace = lim.header_timeout;
  switch (phase) {
    case ConnPhase::Idle:
    case ConnPhase::Head: return elapsed > grace;
    case ConnPhase::Body:
      return elapsed > grace && (double)bytes < lim.min_rate * (elapsed - grace);
    case ConnPhase::Answer: return elapsed > grace + (double)bytes / lim.min_rate;
    case ConnPhase::Work: break;
  }
  return false;
}

void serve_watch_start(const ConnLimits &lim) {
  std::lock_guard<std::mutex> lock(g_lock);
  g_limits = lim;
  g_stop = false;
  g_thread = std::thread(sweep);
}

void serve_watch_stop() {
  {
    std::lock_guard<std::mutex> lock(g_lock);
    g_stop = true;
  }
  g_wake.notify_all();
  if (g_thread.joinable()) g_thread.join();
}

void serve_conn_open(ConnWatch *c, int fd) {
  c->fd = fd;
  c->since.store(now_ns(), std::memory_order_relaxed);
  std::lock_guard<std::mutex> lock(g_lock);
  c->prev = nullptr;
  c->next = g_head;
  if (g_head) g_head->prev = c;
  g_head = c;
  ++g_open;
  ++g_opened;
  g_live.store(g_open - g_closing, std::memory_order_relaxed);
  g_changes.fetch_add(1, std::memory_order_relaxed);
  make_room();
}

void serve_conn_close(ConnWatch *c) {
  g_answers.fetch_sub(c->queued.exchange(0, std::memory_order_relaxed), std::memory_order_relaxed);
  std::lock_guard<std::mutex> lock(g_lock);
  if (c->prev)
    c->prev->next = c->next;
  else
    g_head = c->next;
  if (c->next) c->next->prev = c->prev;
  c->prev = c->next = nullptr;
  --g_open;
  if (c->closing) --g_closing;
  g_live.store(g_open - g_closing, std::memory_order_relaxed);
  g_changes.fetch_add(1, std::memory_order_relaxed);
}

void serve_conn_request_line(ConnWatch *c) { set_phase(c, ConnPhase::Head, false); }

void serve_conn_headers_in(ConnWatch *c) {
  c->bytes.store(0, std::memory_order_relaxed);
  set_phase(c, ConnPhase::Body, true);
}

void serve_conn_body(ConnWatch *c, uint64_t total) {
  c->bytes.store(total, std::memory_order_relaxed);
}

void serve_conn_working(ConnWatch *c) { set_phase(c, ConnPhase::Work, false); }

void serve_conn_sending(ConnWatch *c, uint64_t size) {
  c->bytes.store(size, std::memory_order_relaxed);
  g_answers.fetch_add(size - c->queued.exchange(size, std::memory_order_relaxed),
                      std::memory_order_relaxed);
  set_phase(c, ConnPhase::Answer, true);
}

void serve_conn_done(ConnWatch *c) {
  g_answers.fetch_sub(c->queued.exchange(0, std::memory_order_relaxed), std::memory_order_relaxed);
  c->bytes.store(0, std::memory_order_relaxed);
  c->served.fetch_add(1, std::memory_order_relaxed);
  set_phase(c, ConnPhase::Idle, true);
}

int serve_conns_live() { return g_live.load(std::memory_order_relaxed); }

uint64_t serve_answers_bytes() { return g_answers.load(std::memory_order_relaxed); }

bool serve_conns_idle() {
  std::lock_guard<std::mutex> lock(g_lock);
  for (ConnWatch *c = g_head; c; c = c->next) {
    if (c->closing) continue;
    if (c->phase.load(std::memory_order_acquire) != (int)ConnPhase::Idle) return false;
    int unread = 0;
    if (ioctl(c->fd, FIONREAD, &unread) == 0 && unread > 0) return false;
  }
  return true;
}

uint64_t serve_conns_changes() { return g_changes.load(std::memory_order_relaxed); }

uint64_t serve_conns_opened() {
  std::lock_guard<std::mutex> lock(g_lock);
  return g_opened;
}
