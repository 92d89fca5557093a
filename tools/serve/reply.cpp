/*
 * Builds the replies that handlers and the server send, and the tag that lets a client revalidate
 * a body. Errors go through a JSON writer after their text is made valid UTF-8, while library
 * results are measured and then copied, turning into an error reply when too large.
 */
#include "reply.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <utf8proc.h>
#include <yyjson.h>

std::string serve_clean_utf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  const auto *p = reinterpret_cast<const utf8proc_uint8_t *>(s.data());
  utf8proc_ssize_t left = (utf8proc_ssize_t)s.size();
  while (left > 0) {
    utf8proc_int32_t cp;
    utf8proc_ssize_t n = utf8proc_iterate(p, left, &cp);
    if (n <= 0 || cp < 0) {
      out += "\xEF\xBF\xBD";
      // Skipping one byte lets decoding resume at the next: 'a', 0xC3, '(' becomes 'a', U+FFFD,
      // '('.
      n = 1;
    } else {
      out.append(reinterpret_cast<const char *>(p), (size_t)n);
    }
    p += n;
    left -= n;
  }
  return out;
}

Reply serve_error(int status, std::string_view message) {
  Reply r;
  r.status = status;
  r.cacheable = false;
  yyjson_mut_doc *doc = yyjson_mut_doc_new(nullptr);
  yyjson_mut_val *root = doc ? yyjson_mut_obj(doc) : nullptr;
  if (root) {
    yyjson_mut_doc_set_root(doc, root);
    std::string clean = serve_clean_utf8(message);
    // The document gets its own copy of the text, because clean is destroyed before the document
    // is written.
    yyjson_mut_obj_add_strncpy(doc, root, "error", clean.data(), clean.size());
    yyjson_mut_obj_add_int(doc, root, "status", status);
    size_t len = 0;
    char *json = yyjson_mut_write(doc, 0, &len);
    if (json) {
      r.body.assign(json, len);
      free(json);
    }
  }
  yyjson_mut_doc_free(doc);
  // An empty body means that building or writing the JSON failed, so a fixed message is formatted
  // without the heap-built document.
  if (r.body.empty()) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "{\"error\":\"out of memory\",\"status\":%d}", status);
    r.body = buf;
  }
  return r;
}

Reply serve_json(const char *json) {
  size_t n = std::strlen(json);
  if (n > kMaxResponseBytes)
    return serve_error(400, "the result is larger than the 4 MiB response limit; ask for less");
  Reply r;
  r.body.assign(json, n);
  return r;
}

std::string serve_etag(const void *data, size_t size) {
  uint64_t h = 0xcbf29ce484222325ull;
  const auto *p = static_cast<const unsigned char *>(data);
  for (size_t i = 0; i < size; ++i) {
    h ^= p[i];
    h *= 0x100000001b3ull;
  }
  char buf[24];
  std::snprintf(buf, sizeof buf, "\"%016llx\"", (unsigned long long)h);
  return buf;
}
