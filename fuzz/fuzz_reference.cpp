// Reference strings through every function that parses one: bible_lookup,
// bible_crossrefs, and the book arguments of bible_text and bible_chapter.
#include <stdint.h>
#include <string.h>

#include <string>

#include "context.h"
#include "fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  // kjv has 80 books, weymouth only the 27 of the New Testament; the low bit
  // of the first byte picks the current one (re-selecting decodes nothing).
  static bool loaded = bible_load("weymouth") == 0 && bible_load("kjv") == 0;
  if (!loaded) __builtin_trap();
  if (bible_load(size > 0 && (data[0] & 1) ? "weymouth" : "kjv") != 0) __builtin_trap();
  std::string s(reinterpret_cast<const char *>(data), size);  // NUL-terminated copy
  const char *ref = s.c_str();

  int r = bible_lookup(ref);
  if (r < -1 || r > 1) __builtin_trap();
  if (r == 0 && strlen(orvo_text_last()) > ORVO_TEXT_BUF_SIZE - 1) __builtin_trap();
  r = bible_crossrefs(ref);
  if (r == 0 && orvo_crossrefs_json()[0] != '[') __builtin_trap();

  // The first bytes, when present, pick the chapter and verse numbers.
  int ch = size > 0 ? (int8_t)data[0] : 1;
  int v = size > 1 ? (int8_t)data[1] : 1;
  const char *t = bible_text(ref, ch, v);
  if (t != ORVO_EMPTY && t != ORVO_TEXT_BUF) __builtin_trap();
  if (bible_chapter(ref, ch) == 0 && strlen(bible_chapter_text()) > ORVO_CHAPTER_BUF_SIZE - 1)
    __builtin_trap();
  if (strlen(bible_last_error()) > ORVO_ERR_BUF_SIZE - 1) __builtin_trap();
  return 0;
}
