// Queries of the search language through orvo_reader_search_page over two
// built-in versions (English and Greek) with the flag set and the page taken
// from the input's first byte: a result is -1, 0 or 1; a result of 0 or 1 is
// valid JSON whose match ranges lie inside their texts, ascending; a message
// is one line that fits its buffer. Input: a byte of options, then the query.
#include <stdint.h>
#include <string.h>

#include <string>

#include "orvo_bible_reader.h"
#include "yyjson.h"
#include "fuzz_target.h"

namespace {

// Every hit's ranges inside its text, ascending and apart.
bool ranges_hold(const char *json) {
  yyjson_doc *doc = yyjson_read(json, strlen(json), 0);
  if (!doc) return false;
  bool ok = yyjson_is_obj(yyjson_doc_get_root(doc));
  size_t i, n;
  yyjson_val *h;
  yyjson_arr_foreach(yyjson_obj_get(yyjson_doc_get_root(doc), "hits"), i, n, h) {
    const size_t len = yyjson_get_len(yyjson_obj_get(h, "text"));
    size_t j, m, last = 0;
    yyjson_val *r;
    yyjson_arr_foreach(yyjson_obj_get(h, "matches"), j, m, r) {
      const uint64_t a = yyjson_get_uint(yyjson_arr_get(r, 0));
      const uint64_t b = yyjson_get_uint(yyjson_arr_get(r, 1));
      ok = ok && a >= last && a < b && b <= len;
      last = (size_t)b;
    }
  }
  yyjson_doc_free(doc);
  return ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  const uint8_t opt = data[0];
  std::string q(reinterpret_cast<const char *>(data) + 1, size - 1);  // NUL-terminated copy
  unsigned flags = ORVO_READER_QUERY | (opt & (ORVO_READER_CASE | ORVO_READER_MARKS));
  if (!(opt & 0x4)) flags |= ORVO_READER_WHOLE_WORDS;
  if (opt & 0x8) flags |= ORVO_READER_RELEVANCE;
  if (opt & 0x10) flags |= ORVO_READER_GROUP;
  const int offset = (opt & 0x20) ? 3 : 0;
  const char *versions = (opt & 0x40) ? "kjv,byz" : "weymouth";
  const int r = orvo_reader_search_page(q.c_str(), versions, nullptr, flags, offset, 5);
  if (r < -1 || r > 1) __builtin_trap();
  const char *err = orvo_reader_last_error();
  if (strlen(err) > 511 || strchr(err, '\n')) __builtin_trap();
  if (r >= 0 && !ranges_hold(orvo_reader_json())) __builtin_trap();
  return 0;
}
