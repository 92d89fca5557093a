// The deadlines the HTTP library does not keep. Its own timeout closes a
// connection that goes quiet, but every byte restarts it, so a client that
// sends a header byte a second, or reads its answer a few bytes at a time,
// would hold a connection for ever. Here each connection records what it is
// doing and since when; a thread of its own closes the ones past their
// deadline (it shuts their socket down, and the library then closes the
// connection as if the client had gone). Near the connection limit the
// keep-alive connections idle longest are closed to make room, and on a stop
// the server asks whether every connection has gone idle.
#pragma once

#include <atomic>
#include <cstdint>

enum class ConnPhase : int {
  Idle,    // waiting for a request: since the connection opened or its last answer went out
  Head,    // the request line is in, the headers are still coming
  Body,    // the headers are in, a body (if any) is being read
  Work,    // the request is being answered; no deadline
  Answer,  // the answer is queued and going out
};

struct ConnLimits {
  double header_timeout = 10;  // seconds from Idle to the end of the headers, and the grace below
  double min_rate = 1024;  // bytes a second a body or an answer must move once the grace is over
  int max_connections = 4096;  // the server's connection limit
};

// One per connection, kept by the server's per-connection state. The phase,
// clock and counts are written by the connection's pool thread and read by
// the watch thread and the stop; the list links belong to the registry.
struct ConnWatch {
  int fd = -1;
  std::atomic<int> phase{(int)ConnPhase::Idle};
  std::atomic<int64_t> since{0};    // steady clock, nanoseconds: when the phase's clock started
  std::atomic<uint64_t> bytes{0};   // Body: bytes read so far; Answer: bytes to send
  std::atomic<uint32_t> served{0};  // answers sent on this connection
  std::atomic<uint64_t> queued{0};  // bytes of the answer queued, counted in serve_answers_bytes
  bool closing = false;             // its socket has been shut down
  ConnWatch *prev = nullptr;
  ConnWatch *next = nullptr;
};

// Whether a connection `elapsed` seconds into `phase` with `bytes` (see
// ConnWatch::bytes) is past its deadline: the request line and headers must
// be in within header_timeout; after that grace a body must keep up
// min_rate on average, and an answer of n bytes must be sent within
// header_timeout + n / min_rate.
bool serve_conn_overdue(ConnPhase phase, double elapsed, uint64_t bytes, const ConnLimits &lim);

// Starts the watch thread; serve_watch_stop() ends it (after the HTTP
// library has closed every connection).
void serve_watch_start(const ConnLimits &lim);
void serve_watch_stop();

// A connection opened on socket fd: registered, Idle. When the connections
// open come within a sixteenth of the limit, the kept-alive connections idle
// longest are closed to make room.
void serve_conn_open(ConnWatch *c, int fd);
// The connection closed (its socket is still open while this runs).
void serve_conn_close(ConnWatch *c);

// The life of one request on a connection.
void serve_conn_request_line(ConnWatch *c);            // Head; the clock runs on from Idle
void serve_conn_headers_in(ConnWatch *c);              // Body, clock restarted
void serve_conn_body(ConnWatch *c, uint64_t total);    // body bytes read so far
void serve_conn_working(ConnWatch *c);                 // Work
void serve_conn_sending(ConnWatch *c, uint64_t size);  // Answer, clock restarted
void serve_conn_done(ConnWatch *c);                    // Idle, clock restarted, one more served

// Connections open and not being closed.
int serve_conns_live();

// Bytes of answers queued and not yet sent out in full (those of every
// connection in Answer), for the memory budget.
uint64_t serve_answers_bytes();

// For the stop: whether every connection is Idle with nothing unread on its
// socket. changes counts every registration, phase change and close, so the
// caller can tell whether anything happened between two looks; opened
// counts the connections registered since the start.
bool serve_conns_idle();
uint64_t serve_conns_changes();
uint64_t serve_conns_opened();
