// Queries and field names through bible_search and bible_search_field over a
// loaded version. Input: query bytes, then optionally a 0 byte and a field name.
#include <stdint.h>
#include <string.h>

#include <string>

#include "orvo_bible_internal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static bool loaded = bible_load("web") == 0 && bible_load("cuv") == 0;
  (void)loaded;
  std::string in(reinterpret_cast<const char *>(data), size);
  size_t z = in.find('\0');
  std::string query = in.substr(0, z);
  std::string field = z == std::string::npos ? "snippet" : in.substr(z + 1);

  int r = bible_search(query.c_str());
  int n = bible_search_count();
  if (n < 0 || n > ORVO_MAX_HITS || (r == 0) != (n > 0)) __builtin_trap();
  static const char *const names[] = {"ref", "version", "text", "snippet"};
  for (int i = 0; i < n; i += 1 + n / 8) {
    for (const char *name : names)
      if (!bible_search_field(i, name)) __builtin_trap();
    if (!bible_search_field(i, field.c_str())) __builtin_trap();
  }
  if (!bible_search_field(n, "ref") || !bible_search_field(-1, nullptr)) __builtin_trap();
  return 0;
}
