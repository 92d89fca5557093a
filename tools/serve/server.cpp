#include "server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <malloc.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <strings.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include <microhttpd.h>

#include "listing.h"
#include "conn_watch.h"
#include "handlers.h"
#include "orvo_bible.h"
#include "orvo_bible_reader.h"
#include "query.h"
#include "reply.h"
#include "request_head.h"
#include "routing.h"
#include "preload.h"

namespace {

using Clock = std::chrono::steady_clock;

// What an answer's status line and headers take, about: counted with its
// body against the minimum rate.
constexpr uint64_t kAnswerHeadBytes = 512;

// The kernel's send buffer for a connection, fixed rather than grown by the
// kernel (up to megabytes): what does not fit stays with the server, which
// closes the connection of a client reading it too slowly.
constexpr int kSendBufferBytes = 256 * 1024;

// The request under way on one connection. Made when the connection opens
// and freed when it closes (MHD reports both, always), reset at each request
// line, so nothing leaks whichever way a request ends.
struct RequestCtx {
  ConnWatch watch;               // the connection's phase, for its deadlines
  std::string uri;               // the request target as sent, before any decoding
  const char *uri_at = nullptr;  // where MHD holds it (in its read buffer)
  Clock::time_point start;
  bool seen = false;      // the handler has seen the headers
  bool answered = false;  // a response is queued
  size_t body_bytes = 0;
  int status = 0;
  size_t bytes = 0;
};

const ServeConfig *g_cfg = nullptr;
uint64_t g_budget = 0;                // --max-memory, or the default derived from the machine
std::atomic<bool> g_stopping{false};  // SIGINT or SIGTERM came: every answer closes its connection

// ---- callbacks

void *on_uri(void *, const char *uri, MHD_Connection *conn) {
  const MHD_ConnectionInfo *info = MHD_get_connection_info(conn,
                                                           MHD_CONNECTION_INFO_SOCKET_CONTEXT);
  auto *ctx = info ? static_cast<RequestCtx *>(info->socket_context) : nullptr;
  if (!ctx) return nullptr;
  ctx->uri = uri ? uri : "";
  ctx->uri_at = uri;
  ctx->start = Clock::now();
  ctx->seen = ctx->answered = false;
  ctx->body_bytes = ctx->bytes = 0;
  ctx->status = 0;
  serve_conn_request_line(&ctx->watch);
  return ctx;
}

void on_connection(void *, MHD_Connection *conn, void **socket_context,
                   MHD_ConnectionNotificationCode code) {
  if (code == MHD_CONNECTION_NOTIFY_STARTED) {
    auto *ctx = new (std::nothrow) RequestCtx;
    const MHD_ConnectionInfo *info = MHD_get_connection_info(conn,
                                                             MHD_CONNECTION_INFO_CONNECTION_FD);
    if (ctx && info) {
      setsockopt(info->connect_fd, SOL_SOCKET, SO_SNDBUF, &kSendBufferBytes,
                 sizeof kSendBufferBytes);
      serve_conn_open(&ctx->watch, info->connect_fd);
    } else {
      delete ctx;  // dropped at its first request
      ctx = nullptr;
    }
    *socket_context = ctx;
  } else {
    auto *ctx = static_cast<RequestCtx *>(*socket_context);
    if (ctx) {
      serve_conn_close(&ctx->watch);
      delete ctx;
      *socket_context = nullptr;
    }
  }
}

// Writes s for a log line: printable ASCII as is, other bytes as \xNN, cut.
std::string loggable(const std::string &s) {
  std::string out;
  for (size_t i = 0; i < s.size() && out.size() < 300; ++i) {
    unsigned char c = (unsigned char)s[i];
    if (c >= 0x20 && c < 0x7f && c != '\\') {
      out += (char)c;
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    }
  }
  return out;
}

void on_completed(void *, MHD_Connection *conn, void **req_cls, MHD_RequestTerminationCode toe) {
  auto *ctx = static_cast<RequestCtx *>(*req_cls);
  *req_cls = nullptr;
  if (!ctx) return;
  if (g_cfg->log) {
    double ms = std::chrono::duration<double, std::milli>(Clock::now() - ctx->start).count();
    char addr[INET6_ADDRSTRLEN] = "-";
    const MHD_ConnectionInfo *info = MHD_get_connection_info(conn,
                                                             MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    if (info && info->client_addr) {
      const sockaddr *sa = info->client_addr;
      if (sa->sa_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in *>(sa)->sin_addr, addr, sizeof addr);
      else if (sa->sa_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6 *>(sa)->sin6_addr, addr,
                  sizeof addr);
    }
    std::fprintf(stderr, "%s \"%s\" %d %zu %.3fms%s\n", addr, loggable(ctx->uri).c_str(),
                 ctx->status, ctx->bytes, ms,
                 toe == MHD_REQUEST_TERMINATED_COMPLETED_OK ? "" : " (not completed)");
  }
  serve_conn_done(&ctx->watch);
}

__attribute__((format(printf, 2, 0))) void on_mhd_log(void *, const char *fmt, va_list ap) {
  if (!g_cfg->log) return;
  std::fputs("orvo-bible serve: ", stderr);
  std::vfprintf(stderr, fmt, ap);
}

// The header fields in the order sent, and the bytes they take.
struct HeadFields {
  std::vector<HeadField> fields;
  size_t bytes = 0;
};

MHD_Result collect_field(void *cls, MHD_ValueKind, const char *key, const char *value) {
  auto *out = static_cast<HeadFields *>(cls);
  out->fields.push_back(HeadField{key, value ? value : ""});
  out->bytes += std::strlen(key) + (value ? std::strlen(value) : 0) + 4;
  return MHD_YES;
}

// ---- from request to reply

// Requests refused before their body is read: over the connection limit,
// over the size limits, a head HTTP/1.1 does not allow. True with the
// refusal in out.
bool refuse(MHD_Connection *conn, const RequestCtx *ctx, const char *method, const char *version,
            Reply &out) {
  thread_local HeadFields head_fields;
  head_fields.fields.clear();
  head_fields.bytes = 0;
  if (serve_conns_live() > g_cfg->max_connections) {
    out = serve_error(503, "too many connections; try again shortly");
  } else if (ctx->uri.size() > kMaxUrlBytes) {
    out = serve_error(414, "the request target is longer than 8 KiB");
  } else {
    MHD_get_connection_values(conn, MHD_HEADER_KIND, collect_field, &head_fields);
    RequestHead head;
    const MHD_ConnectionInfo *info = MHD_get_connection_info(
        conn, MHD_CONNECTION_INFO_REQUEST_HEADER_SIZE);
    head.method = method;
    head.size = info ? info->header_size : 0;
    head.target_at = ctx->uri_at;
    head.target = ctx->uri;
    head.version = version;
    head.fields = head_fields.fields.data();
    head.field_count = head_fields.fields.size();
    HeadVerdict verdict;
    const char *length = MHD_lookup_connection_value(conn, MHD_HEADER_KIND,
                                                     MHD_HTTP_HEADER_CONTENT_LENGTH);
    if (head_fields.bytes > kMaxHeaderBytes)
      out = serve_error(431, "the request headers are larger than 16 KiB");
    else if (verdict = serve_check_head(head); verdict.status != 0)
      out = serve_error(verdict.status, verdict.why);
    else if (length && std::strtoull(length, nullptr, 10) > kMaxBodyBytes)
      out = serve_error(413, "request bodies are not accepted");
    else
      return false;
  }
  out.close = true;
  return true;
}

// Sends a refusal straight on the connection's socket, for the one case MHD
// cannot queue a response in: while it reads a body (a chunked one, whose
// size is known only as it comes). The caller then drops the connection.
void send_on_socket(int fd, RequestCtx *ctx, const Reply &reply) {
  char head[512];
  int n = std::snprintf(head, sizeof head,
                        "HTTP/1.1 %d %s\r\nContent-Type: %s\r\nContent-Length: %zu\r\n"
                        "Access-Control-Allow-Origin: *\r\nX-Content-Type-Options: nosniff\r\n"
                        "Cache-Control: no-store\r\nConnection: close\r\n\r\n",
                        reply.status, MHD_get_reason_phrase_for((unsigned)reply.status),
                        reply.content_type, reply.body.size());
  if (n <= 0 || (size_t)n >= sizeof head) return;
  std::string out(head, (size_t)n);
  out += reply.body;
  // Nothing else is being written on the connection while its body is read,
  // and a socket buffer takes this much at once.
  if (send(fd, out.data(), out.size(), MSG_NOSIGNAL | MSG_DONTWAIT) < 0) return;
  ctx->status = reply.status;
  ctx->bytes = reply.body.size();
}

MHD_Result add_if_none_match(void *cls, MHD_ValueKind, const char *key, const char *value) {
  if (value && strcasecmp(key, MHD_HTTP_HEADER_IF_NONE_MATCH) == 0) {
    auto *out = static_cast<std::string *>(cls);
    if (!out->empty()) *out += ", ";
    *out += value;
  }
  return MHD_YES;
}

Reply answer(const char *method, const std::string &uri) {
  bool get = std::strcmp(method, MHD_HTTP_METHOD_GET) == 0 ||
             std::strcmp(method, MHD_HTTP_METHOD_HEAD) == 0;
  if (std::strcmp(method, MHD_HTTP_METHOD_OPTIONS) == 0) {
    Reply r;
    r.status = 204;
    r.cacheable = false;
    return r;
  }
  if (!get) return serve_error(405, "only GET, HEAD and OPTIONS are served");

  size_t qmark = uri.find('?');
  std::string_view raw_path = std::string_view(uri).substr(0, qmark);
  std::string_view raw_query = qmark == std::string::npos ? std::string_view{}
                                                          : std::string_view(uri).substr(qmark + 1);
  std::string path;
  if (!serve_percent_decode(raw_path, false, path))
    return serve_error(400, "bad percent-encoding in the path");
  if (!serve_valid_text(path))
    return serve_error(400, "the path holds invalid UTF-8 or a control character");
  std::string param;
  const Route *route = serve_match_route(path, param);
  if (!route) return serve_error(404, "no such path; see /openapi.json");
  Query query;
  if (std::string why = serve_parse_query(raw_query, query); !why.empty())
    return serve_error(400, why);
  // The shared data and the answers waiting to go out against the budget:
  // past it, nothing that may need more is started (the page, the listing
  // and /healthz are constant and still served).
  const bool reads = route->id == RouteId::Passage || route->id == RouteId::Books ||
                     route->id == RouteId::Search || route->id == RouteId::Xref;
  if (reads && orvo_reader_memory_used() + serve_answers_bytes() > g_budget) {
    Reply busy = serve_error(503, "the server is at its memory budget; try again shortly");
    busy.retry_after = 5;
    return busy;
  }
  return serve_handle(route->id, query, param);
}

MHD_Result send_reply(MHD_Connection *conn, RequestCtx *ctx, Reply &reply) {
  const void *data = reply.fixed ? (const void *)reply.fixed : (const void *)reply.body.data();
  size_t size = reply.fixed ? reply.fixed_size : reply.body.size();
  std::string etag;
  int status = reply.status;
  bool not_modified = false;
  if (reply.cacheable && status == 200) {
    etag = serve_etag(data, size);
    std::string inm;
    MHD_get_connection_values(conn, MHD_HEADER_KIND, add_if_none_match, &inm);
    if (!inm.empty() && serve_if_none_match(inm, etag)) {
      not_modified = true;
      status = 304;
      size = 0;
    }
  }
  MHD_Response *resp;
  if (not_modified || size == 0)
    resp = MHD_create_response_from_buffer(0, nullptr, MHD_RESPMEM_PERSISTENT);
  else if (reply.fixed)
    resp = MHD_create_response_from_buffer(size, const_cast<void *>(data), MHD_RESPMEM_PERSISTENT);
  else
    resp = MHD_create_response_from_buffer(size, const_cast<void *>(data), MHD_RESPMEM_MUST_COPY);
  if (!resp) return MHD_NO;
  if (status != 204 && status != 304)
    MHD_add_response_header(resp, MHD_HTTP_HEADER_CONTENT_TYPE, reply.content_type);
  MHD_add_response_header(resp, MHD_HTTP_HEADER_ACCESS_CONTROL_ALLOW_ORIGIN, "*");
  MHD_add_response_header(resp, "X-Content-Type-Options", "nosniff");
  if (status == 204) {
    MHD_add_response_header(resp, MHD_HTTP_HEADER_ALLOW, "GET, HEAD, OPTIONS");
    MHD_add_response_header(resp, "Access-Control-Allow-Methods", "GET, HEAD, OPTIONS");
    MHD_add_response_header(resp, "Access-Control-Allow-Headers", "*");
    MHD_add_response_header(resp, "Access-Control-Max-Age", "86400");
  }
  if (status == 405) MHD_add_response_header(resp, MHD_HTTP_HEADER_ALLOW, "GET, HEAD, OPTIONS");
  if (!etag.empty()) {
    MHD_add_response_header(resp, MHD_HTTP_HEADER_ETAG, etag.c_str());
    MHD_add_response_header(resp, MHD_HTTP_HEADER_CACHE_CONTROL, "public, max-age=86400");
  } else {
    MHD_add_response_header(resp, MHD_HTTP_HEADER_CACHE_CONTROL, "no-store");
  }
  if (reply.content_type && std::strncmp(reply.content_type, "text/html", 9) == 0)
    MHD_add_response_header(
        resp, "Content-Security-Policy",
        "default-src 'self'; connect-src 'self'; img-src 'self' data:; base-uri 'none'; form-action 'none'");
  if (reply.retry_after > 0)
    MHD_add_response_header(resp, MHD_HTTP_HEADER_RETRY_AFTER,
                            std::to_string(reply.retry_after).c_str());
  if (reply.close || g_stopping.load(std::memory_order_relaxed))
    MHD_add_response_header(resp, MHD_HTTP_HEADER_CONNECTION, "close");
  ctx->status = status;
  ctx->bytes = size;
  serve_conn_sending(&ctx->watch, size + kAnswerHeadBytes);
  MHD_Result rc = MHD_queue_response(conn, (unsigned)status, resp);
  MHD_destroy_response(resp);
  return rc;
}

MHD_Result on_request(void *, MHD_Connection *conn, const char *, const char *method,
                      const char *version, const char *, size_t *upload_size, void **req_cls) {
  auto *ctx = static_cast<RequestCtx *>(*req_cls);
  if (!ctx) return MHD_NO;  // out of memory at the connection's start: drop it
  if (ctx->answered) {
    *upload_size = 0;
    return MHD_YES;
  }
  if (!ctx->seen) {
    // Headers are in. A reply now would close the connection, so the request
    // is answered on the call after its body (usually none) has been read,
    // unless it is refused outright.
    ctx->seen = true;
    serve_conn_headers_in(&ctx->watch);
    Reply refusal;
    if (refuse(conn, ctx, method, version, refusal)) {
      ctx->answered = true;
      return send_reply(conn, ctx, refusal);
    }
    return MHD_YES;
  }
  if (*upload_size != 0) {
    // A body nobody asked for is read and dropped, up to a limit.
    ctx->body_bytes += *upload_size;
    *upload_size = 0;
    serve_conn_body(&ctx->watch, ctx->body_bytes);
    if (ctx->body_bytes <= kMaxBodyBytes) return MHD_YES;
    // A chunked body past the limit: refused at once, and the connection
    // dropped.
    ctx->answered = true;
    send_on_socket(ctx->watch.fd, ctx, serve_error(413, "request bodies are not accepted"));
    return MHD_NO;
  }
  ctx->answered = true;
  serve_conn_working(&ctx->watch);
  Reply reply = answer(method, ctx->uri);
  return send_reply(conn, ctx, reply);
}

// ---- start-up

// Fills addr from cfg.bind and cfg.port; false when bind is not an address.
bool make_address(const ServeConfig &cfg, sockaddr_storage &addr, bool &ipv6) {
  std::memset(&addr, 0, sizeof addr);
  auto *v4 = reinterpret_cast<sockaddr_in *>(&addr);
  auto *v6 = reinterpret_cast<sockaddr_in6 *>(&addr);
  if (inet_pton(AF_INET, cfg.bind.c_str(), &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    v4->sin_port = htons((uint16_t)cfg.port);
    ipv6 = false;
    return true;
  }
  std::string host = cfg.bind;
  if (host.size() > 2 && host.front() == '[' && host.back() == ']')
    host = host.substr(1, host.size() - 2);
  if (inet_pton(AF_INET6, host.c_str(), &v6->sin6_addr) == 1) {
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons((uint16_t)cfg.port);
    ipv6 = true;
    return true;
  }
  return false;
}

// Takes the connections still queued on the listening socket, which MHD no
// longer accepts from, and hands them to MHD: their clients have connected
// and may have sent a request already. Returns how many were handed over.
uint64_t take_queued(MHD_Daemon *d, MHD_socket listen_fd) {
  uint64_t taken = 0;
  int fl = fcntl(listen_fd, F_GETFL);
  if (fl < 0 || fcntl(listen_fd, F_SETFL, fl | O_NONBLOCK) < 0) return 0;
  for (;;) {
    sockaddr_storage peer;
    socklen_t len = sizeof peer;
    int fd = accept4(listen_fd, reinterpret_cast<sockaddr *>(&peer), &len,
                     SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR) continue;
      break;
    }
    // MHD closes the socket itself when it cannot take it.
    if (MHD_add_connection(d, fd, reinterpret_cast<sockaddr *>(&peer), len) == MHD_YES) ++taken;
  }
  return taken;
}

// The stop: accept nothing new, answer every request already sent (each
// answer closing its connection), and stop once every connection is idle,
// or when the grace is over.
void drain(MHD_Daemon *d, const ServeConfig &cfg) {
  g_stopping.store(true);
  auto grace = Clock::now() + std::chrono::seconds(cfg.grace);
  uint64_t expected = serve_conns_opened();
  MHD_socket listen_fd = MHD_quiesce_daemon(d);
  if (listen_fd != MHD_INVALID_SOCKET) {
    expected += take_queued(d, listen_fd);
    // Stop listening; the socket itself is closed after MHD_stop_daemon, as
    // a pool thread may still be looking at it.
    shutdown(listen_fd, SHUT_RDWR);
  }
  // Idle twice 50 ms apart with nothing happening in between: a request MHD
  // has read but not yet parsed is not taken for quiet.
  uint64_t seen = ~0ull;
  while (Clock::now() < grace) {
    uint64_t changes = serve_conns_changes();
    if (serve_conns_opened() >= expected && serve_conns_idle()) {
      if (changes == seen) break;
      seen = changes;
    } else {
      seen = ~0ull;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  MHD_stop_daemon(d);
  serve_watch_stop();
  if (listen_fd != MHD_INVALID_SOCKET) close(listen_fd);
}

void raise_fd_limit() {
  rlimit lim;
  if (getrlimit(RLIMIT_NOFILE, &lim) == 0 && lim.rlim_cur < lim.rlim_max) {
    lim.rlim_cur = lim.rlim_max;
    setrlimit(RLIMIT_NOFILE, &lim);
  }
}

}  // namespace

bool serve_parse_bytes(const std::string &text, uint64_t *out) {
  size_t i = 0;
  uint64_t v = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    if (v > (UINT64_C(1) << 62) / 10) return false;
    v = v * 10 + (uint64_t)(text[i++] - '0');
  }
  if (i == 0) return false;
  int shift = 0;
  if (i + 1 == text.size()) {
    switch (text[i]) {
      case 'K':
      case 'k': shift = 10; break;
      case 'M':
      case 'm': shift = 20; break;
      case 'G':
      case 'g': shift = 30; break;
      default: return false;
    }
  } else if (i != text.size()) {
    return false;
  }
  if (v == 0 || v > (UINT64_C(1) << (62 - shift))) return false;
  *out = v << shift;
  return true;
}

uint64_t serve_default_memory() {
  const long pages = sysconf(_SC_PHYS_PAGES), page = sysconf(_SC_PAGESIZE);
  uint64_t total = pages > 0 && page > 0 ? (uint64_t)pages * (uint64_t)page : UINT64_C(4) << 30;
  // A cgroup v2 limit ("max" when there is none) below the machine's.
  if (FILE *f = std::fopen("/sys/fs/cgroup/memory.max", "r")) {
    unsigned long long limit = 0;
    if (std::fscanf(f, "%llu", &limit) == 1 && limit > 0 && limit < total) total = limit;
    std::fclose(f);
  }
  return total / 2;
}

int serve_run(const ServeConfig &cfg) {
  g_cfg = &cfg;
  int threads = cfg.threads > 0 ? cfg.threads
                                : (int)std::max(1u, std::thread::hardware_concurrency());
  sockaddr_storage addr;
  bool ipv6 = false;
  if (!make_address(cfg, addr, ipv6)) {
    std::fprintf(stderr, "orvo-bible serve: --bind '%s' is not an IPv4 or IPv6 address\n",
                 cfg.bind.c_str());
    return 2;
  }
  g_budget = cfg.max_memory ? cfg.max_memory : serve_default_memory();
  orvo_reader_set_memory_budget(g_budget);
  if (std::string err = serve_preload(cfg.preload); !err.empty()) {
    std::fprintf(stderr, "orvo-bible serve: %s\n", err.c_str());
    return 2;
  }
  serve_set_pool_size(threads);
  serve_build_catalogue();
  raise_fd_limit();

  // The pool threads inherit this mask; only the main thread takes the signals.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);
  signal(SIGPIPE, SIG_IGN);

  // MHD refuses connections itself only well past our limit, so that the
  // ones just over it still hear a 503.
  unsigned hard_limit = (unsigned)cfg.max_connections +
                        (unsigned)std::max(64, cfg.max_connections / 8);
  unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_USE_ITC |
                   MHD_USE_ERROR_LOG;
  if (ipv6) flags |= MHD_USE_IPv6;
  ConnLimits limits;
  limits.header_timeout = cfg.header_timeout;
  limits.min_rate = cfg.min_rate;
  limits.max_connections = cfg.max_connections;
  serve_watch_start(limits);
  // MHD_OPTION_STRICT_FOR_CLIENT stays at 0: at 1 the library drops a
  // request whose target holds a space without an answer and answers a
  // missing Host with a page of its own, where serve_check_head answers both
  // with a JSON 400.
  MHD_Daemon *d = MHD_start_daemon(
      flags, (uint16_t)cfg.port, nullptr, nullptr, on_request, nullptr, MHD_OPTION_EXTERNAL_LOGGER,
      on_mhd_log, nullptr, MHD_OPTION_SOCK_ADDR, reinterpret_cast<sockaddr *>(&addr),
      MHD_OPTION_THREAD_POOL_SIZE, (unsigned)threads, MHD_OPTION_CONNECTION_LIMIT, hard_limit,
      MHD_OPTION_CONNECTION_TIMEOUT, (unsigned)cfg.timeout, MHD_OPTION_CONNECTION_MEMORY_LIMIT,
      (size_t)64 * 1024, MHD_OPTION_LISTEN_BACKLOG_SIZE, 4096u, MHD_OPTION_URI_LOG_CALLBACK, on_uri,
      nullptr, MHD_OPTION_NOTIFY_CONNECTION, on_connection, nullptr, MHD_OPTION_NOTIFY_COMPLETED,
      on_completed, nullptr, MHD_OPTION_END);
  if (!d) {
    serve_watch_stop();
    pthread_sigmask(SIG_UNBLOCK, &stop, nullptr);
    std::fprintf(stderr, "orvo-bible serve: cannot listen on %s port %d: %s\n", cfg.bind.c_str(),
                 cfg.port, std::strerror(errno));
    return 2;
  }
  const MHD_DaemonInfo *info = MHD_get_daemon_info(d, MHD_DAEMON_INFO_BIND_PORT);
  uint16_t port = info ? info->port : (uint16_t)cfg.port;

  char host[INET6_ADDRSTRLEN + 2];
  std::snprintf(host, sizeof host, ipv6 ? "[%s]" : "%s", cfg.bind.c_str());
  if (ipv6 && cfg.bind.front() == '[') std::snprintf(host, sizeof host, "%s", cfg.bind.c_str());
  std::printf("orvo-bible serve: listening on http://%s:%u/ (%d threads)\n", host, port, threads);
  std::fflush(stdout);

  int sig = 0;
  sigwait(&stop, &sig);
  if (cfg.log) std::fprintf(stderr, "orvo-bible serve: stopping (signal %d)\n", sig);
  drain(d, cfg);
  // The signals stay blocked: one more during the stop is simply dropped.
  return 0;
}
