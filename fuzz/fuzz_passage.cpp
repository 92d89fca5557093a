// Passages as readers might type them, through orvo_reader_passage in one and
// in two versions: a result is -1, 0 or 1; a result of 0 or 1 is valid JSON
// whose canonical passage reads back to itself; a message is one line of
// valid UTF-8 that fits its buffer.
#include <stdint.h>
#include <string.h>

#include <string>

#include "orvo_bible.h"
#include "orvo_bible_reader.h"
#include "yyjson.h"
#include "fuzz_target.h"

namespace {

bool valid_json(const char *s) {
  yyjson_doc *doc = yyjson_read(s, strlen(s), 0);
  bool ok = doc && yyjson_is_obj(yyjson_doc_get_root(doc));
  yyjson_doc_free(doc);
  return ok;
}

std::string canonical(const char *s) {
  yyjson_doc *doc = yyjson_read(s, strlen(s), 0);
  const char *p = yyjson_get_str(yyjson_obj_get(yyjson_doc_get_root(doc), "passage"));
  std::string out = p ? p : "";
  yyjson_doc_free(doc);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string s(reinterpret_cast<const char *>(data), size);  // NUL-terminated copy
  const char *versions = size > 0 && (data[0] & 1) ? "kjv,synodal" : "kjv";
  int r = orvo_reader_passage(versions, s.c_str());
  if (r < -1 || r > 1) __builtin_trap();
  const char *err = orvo_reader_last_error();
  if (strlen(err) > 511 || strchr(err, '\n')) __builtin_trap();
  {
    yyjson_mut_doc *d = yyjson_mut_doc_new(nullptr);  // a message must be valid UTF-8
    yyjson_mut_doc_set_root(d, yyjson_mut_str(d, err));
    char *w = yyjson_mut_write(d, 0, nullptr);
    if (!w) __builtin_trap();
    free(w);
    yyjson_mut_doc_free(d);
  }
  if (r < 0) {
    if (orvo_reader_json()[0] != '\0') __builtin_trap();
    return 0;
  }
  if (!valid_json(orvo_reader_json())) __builtin_trap();
  std::string first = canonical(orvo_reader_json());
  if (orvo_reader_passage(versions, first.c_str()) != r) __builtin_trap();
  if (canonical(orvo_reader_json()) != first) __builtin_trap();
  return 0;
}
