// JSON output: UTF-8 cleaning and the write into the thread's result.
#include "json_out.h"

#include <string.h>

#include <utf8proc.h>

#include "context.h"

namespace {

// The length of the ASCII run at the start of s[0..n).
size_t ascii_run(const char *s, size_t n) {
  size_t i = 0;
  while (i + 8 <= n) {
    uint64_t w;
    memcpy(&w, s + i, 8);
    if (w & 0x8080808080808080ull) break;
    i += 8;
  }
  while (i < n && (unsigned char)s[i] < 0x80) i++;
  return i;
}

// Length of the valid character at s[0..n) (n >= 1, s[0] >= 0x80), or 0.
size_t char_len(const char *s, size_t n) {
  utf8proc_int32_t cp;
  utf8proc_ssize_t len = utf8proc_iterate((const utf8proc_uint8_t *)s, (utf8proc_ssize_t)n, &cp);
  return len > 0 ? (size_t)len : 0;
}

}  // namespace

int reader_utf8_valid(const char *s, size_t n) {
  size_t i = 0;
  while (i < n) {
    i += ascii_run(s + i, n - i);
    if (i >= n) break;
    size_t len = char_len(s + i, n - i);
    if (len == 0) return 0;
    i += len;
  }
  return 1;
}

size_t reader_utf8_clean(const char *s, size_t n, char *out) {
  size_t i = 0, w = 0;
  while (i < n) {
    size_t run = ascii_run(s + i, n - i);
    memcpy(out + w, s + i, run);
    i += run;
    w += run;
    if (i >= n) break;
    size_t len = char_len(s + i, n - i);
    if (len == 0) {
      memcpy(out + w, "\xEF\xBF\xBD", 3);
      w += 3;
      i++;
    } else {
      memcpy(out + w, s + i, len);
      w += len;
      i += len;
    }
  }
  return w;
}

yyjson_mut_doc *reader_doc_new(void) { return yyjson_mut_doc_new(reader_alc()); }

yyjson_mut_val *reader_json_str(yyjson_mut_doc *doc, const char *s, size_t n) {
  if (reader_utf8_valid(s, n)) return yyjson_mut_strncpy(doc, s, n);
  char *tmp = (char *)reader_malloc(3 * n + 1);
  if (!tmp) return nullptr;
  size_t len = reader_utf8_clean(s, n, tmp);
  yyjson_mut_val *v = yyjson_mut_strncpy(doc, tmp, len);
  reader_free(tmp);
  return v;
}

int reader_json_finish(const char *fn, yyjson_mut_doc *doc) {
  reader_set_result(nullptr, 0);
  if (!doc) return reader_oom(fn);
  size_t len = 0;
  yyjson_write_err err;
  char *text = yyjson_mut_write_opts(doc, YYJSON_WRITE_NOFLAG, reader_alc(), &len, &err);
  yyjson_mut_doc_free(doc);
  if (!text) return reader_oom(fn);
  reader_set_result(text, len);
  reader_set_code(ORVO_READER_OK);
  return 0;
}
