// JSON output: UTF-8 cleaning and the write into the thread's result.
#include "json_out.h"

#include <string.h>

#include "reader_context.h"
#include "orvo_utf8.h"

yyjson_mut_doc *reader_doc_new(void) { return yyjson_mut_doc_new(reader_alc()); }

yyjson_mut_val *reader_json_str(yyjson_mut_doc *doc, const char *s, size_t n) {
  if (orvo_utf8_valid(s, n)) return yyjson_mut_strncpy(doc, s, n);
  // Every byte may be invalid and grow into a three-byte U+FFFD: 4 bad bytes need 12, hence 3 * n.
  char *tmp = (char *)reader_malloc(3 * n + 1);
  if (!tmp) return nullptr;
  size_t len = orvo_utf8_clean(s, n, tmp);
  yyjson_mut_val *v = yyjson_mut_strncpy(doc, tmp, len);
  reader_free(tmp);
  return v;
}

int reader_json_finish(const char *fn, yyjson_mut_doc *doc) {
  // Cleared before anything can fail, so both out-of-memory returns leave no earlier call's result
  // behind.
  reader_set_result(nullptr, 0);
  if (!doc) return reader_oom(fn);
  size_t len = 0;
  yyjson_write_err err;
  char *text = yyjson_mut_write_opts(doc, YYJSON_WRITE_NOFLAG, reader_alc(), &len, &err);
  // Freed before text is checked, so a failed write leaks nothing and the caller must not touch
  // doc after either outcome.
  yyjson_mut_doc_free(doc);
  if (!text) return reader_oom(fn);
  reader_set_result(text, len);
  reader_set_code(ORVO_READER_OK);
  return 0;
}
