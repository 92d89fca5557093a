// What a handler answers: status, body and how the body may be cached. The
// server turns a Reply into an HTTP response (server.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

inline constexpr const char *kJsonType = "application/json; charset=utf-8";

struct Reply {
  int status = 200;
  std::string body;                      // owned bytes, or empty when `fixed` is set
  const unsigned char *fixed = nullptr;  // a body that lives as long as the program
  size_t fixed_size = 0;
  const char *content_type = kJsonType;
  bool cacheable = true;  // ETag + Cache-Control: public, max-age=86400
  bool close = false;     // answer with Connection: close
  int retry_after = 0;    // seconds for a Retry-After header (0: none)
};

// The largest body a handler sends; a larger result is refused with 400.
inline constexpr size_t kMaxResponseBytes = 4u << 20;

// {"error": message, "status": status}, not cacheable. The message is
// written with invalid UTF-8 bytes replaced, so any input can be quoted.
Reply serve_error(int status, std::string_view message);

// A JSON body copied from a library buffer, refused with 400 when over
// kMaxResponseBytes.
Reply serve_json(const char *json);

// s with each byte that does not start a valid UTF-8 sequence replaced by
// U+FFFD.
std::string serve_clean_utf8(std::string_view s);

// The ETag of a body: a quoted 64-bit FNV-1a hash in hex, "\"0123abcd...\"".
std::string serve_etag(const void *data, size_t size);
