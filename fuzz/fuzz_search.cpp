// Queries and field names through bible_search and bible_search_field over
// two small built-in versions (one English, one Greek) and an imported one.
// Input: query bytes, then optionally a 0 byte and a field name.
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "context.h"
#include "fuzz_target.h"

namespace {

std::string fold(std::string s) {
  for (char &c : s)
    if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
  return s;
}

bool load_versions() {
  if (bible_load("weymouth") != 0 || bible_load("byz") != 0) return false;
  char path[] = "/tmp/orvo_fuzz_search_XXXXXX";
  int fd = mkstemp(path);
  if (fd < 0) return false;
  FILE *f = fdopen(fd, "w");
  fputs(
      "In the beginning was the Word\ngen 1 2\tAnd the earth was without form\n"
      "01O\t1\t3 And God said, Let there be light\n",
      f);
  fclose(f);
  int r = bible_import_file(path);
  remove(path);
  return r == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static bool loaded = load_versions();
  if (!loaded) __builtin_trap();
  std::string in(reinterpret_cast<const char *>(data), size);
  size_t z = in.find('\0');
  std::string query = in.substr(0, z);
  std::string field = z == std::string::npos ? "snippet" : in.substr(z + 1);

  static int previous_count = 0;
  int r = bible_search(query.c_str());
  int n = bible_search_count();
  if (n < 0 || n > ORVO_MAX_HITS) __builtin_trap();
  if (query.empty()) {
    // Refused before anything changes: the previous hits stay.
    if (r != -1 || n != previous_count) __builtin_trap();
    return 0;
  }
  previous_count = n;
  if (r == -1 && n != 0) __builtin_trap();
  if (r != -1 && (r == 0) != (n > 0)) __builtin_trap();

  // Every hit holds the query, its letters A to Z folded, in its verse; its
  // excerpt is no longer than the match and its context allow.
  const std::string q = fold(query.substr(0, ORVO_QBUF_SIZE - 1));
  for (int i = 0; i < n; i += 1 + n / 16) {
    const char *ref = bible_search_field(i, "ref");
    const char *version = bible_search_field(i, "version");
    const char *text = bible_search_field(i, "text");
    const char *snippet = bible_search_field(i, "snippet");
    if (!ref || !version || !text || !snippet || !ref[0]) __builtin_trap();
    if (strcmp(version, "weymouth") && strcmp(version, "byz") && strcmp(version, "user"))
      __builtin_trap();
    if (fold(text).find(q) == std::string::npos) __builtin_trap();
    if (strlen(snippet) > q.size() + 24 + 40 + 2 || strlen(snippet) > strlen(text) + 2)
      __builtin_trap();
    if (!bible_search_field(i, field.c_str())) __builtin_trap();
  }
  if (!bible_search_field(n, "ref") || !bible_search_field(-1, nullptr)) __builtin_trap();
  return 0;
}
