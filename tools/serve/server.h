// The HTTP server: libmicrohttpd in its thread-pool mode with epoll. Each
// pool thread answers the connections it accepted and keeps the versions it
// loaded; the process holds no state shared between requests beyond a few
// counters and the list of open connections whose deadlines a thread of its
// own keeps (conn_watch.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ServeConfig {
  std::string bind = "127.0.0.1";    // IPv4 or IPv6 address to listen on
  int port = 8080;                   // 0 picks a free port (printed on start)
  int threads = 0;                   // pool threads; 0 = the number of cores
  std::vector<std::string> preload;  // versions read (and folded for search) at start
  bool log = false;                  // one line per request on stderr
  int max_connections = 4096;        // above this, requests get 503
  int timeout = 10;                  // seconds a connection may send and read nothing
  int header_timeout = 10;           // seconds for a request line and headers to arrive whole
  int min_rate = 1024;      // bytes a second a body or an answer must move after that grace
  int grace = 10;           // seconds a stop waits for the requests under way
  uint64_t max_memory = 0;  // bytes of shared data and queued answers; 0: the default
};

// Limits on a request, checked before any handler runs.
inline constexpr size_t kMaxUrlBytes = 8 * 1024;      // request target: 414 above
inline constexpr size_t kMaxHeaderBytes = 16 * 1024;  // all header lines: 431 above
inline constexpr size_t kMaxBodyBytes = 16 * 1024;    // a body (read and dropped): 413 above

// Runs the server until SIGINT or SIGTERM, then stops accepting, answers the
// requests already sent (up to cfg.grace seconds) and returns 0. Prints
// "orvo-bible serve: listening on http://ADDR:PORT/ (N threads)" on standard
// output once the preload list has been read. Returns 2 after
// printing the reason on standard error when the configuration is refused or
// the socket cannot be opened.
int serve_run(const ServeConfig &cfg);

// Reads a size such as 4096, 512K, 512M or 2G (powers of 1024) into *out;
// false for anything else, 0 or past 2^62.
bool serve_parse_bytes(const std::string &text, uint64_t *out);

// The memory budget when none is given: half the machine's memory, or half
// the limit of the cgroup the server runs in when that is lower.
uint64_t serve_default_memory();
