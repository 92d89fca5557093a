// Import files through bible_import_file, written to a temporary file, then
// read back through lookup and search; and the first field of each input
// read by the import's field reader and by sscanf, which must agree.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "context.h"
#include "record.h"
#include "reference_field.h"
#include "fuzz_target.h"

// The input's first field (up to a tab, line feed or NUL, at most 4,095
// bytes) reads the same through the import's field reader as through sscanf.
static void check_field(const uint8_t *data, size_t size) {
  char field[4096];
  size_t n = 0;
  while (n < size && n < sizeof field - 1 && data[n] && data[n] != '\t' && data[n] != '\n') {
    field[n] = (char)data[n];
    n++;
  }
  field[n] = '\0';
  char name_a[64] = "", name_b[64] = "";
  int ch_a = 0, v_a = 0, ch_b = 0, v_b = 0;
  const int a = orvo_read_reference_field(field, name_a, &ch_a, &v_a);
  const int b = sscanf(field, "%63[^0-9]%d %d", name_b, &ch_b, &v_b);
  if (a != b || (b >= 1 && strcmp(name_a, name_b) != 0) || (b >= 2 && ch_a != ch_b) ||
      (b >= 3 && v_a != v_b))
    __builtin_trap();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  check_field(data, size);
  // One temporary file for the whole run, removed when the program exits.
  static char path[] = "/tmp/orvo_fuzz_import_XXXXXX";
  static int fd = [] {
    int f = mkstemp(path);
    if (f >= 0) atexit([] { remove(path); });
    return f;
  }();
  if (fd < 0) return 0;
  if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != (ssize_t)size) return 0;

  // Keep the table from filling up: drop this harness's records now and then.
  if (ORVO_LOADED_COUNT >= ORVO_MAX_LOADED - 1) {
    for (int i = 0; i < ORVO_LOADED_COUNT; i++) orvo_record_release(&ORVO_LOADED[i]);
    ORVO_LOADED_COUNT = 0;
    ORVO_LAST_VERSION = -1;
  }
  int before = ORVO_LOADED_COUNT;
  int r = bible_import_file(path);
  if (r == 0) {
    if (ORVO_LOADED_COUNT != before + 1 || ORVO_LAST_VERSION != before) __builtin_trap();
    const LoadedVersion *v = &ORVO_LOADED[before];
    if (v->verse_count < 1 || v->verse_offsets[v->verse_count] == 0) __builtin_trap();
    // Each verse is one trimmed, non-empty line of at most 4,095 bytes.
    for (int i = 0; i < v->verse_count; i++) {
      const char *t = v->text + v->verse_offsets[i];
      size_t len = v->verse_offsets[i + 1] - v->verse_offsets[i] - 1;
      if (len == 0 || len > 4095 || strlen(t) != len || memchr(t, '\n', len)) __builtin_trap();
      if (t[0] == ' ' || t[0] == '\t') __builtin_trap();
      char last = t[len - 1];
      if (last == ' ' || last == '\t' || last == '\r') __builtin_trap();
      // Stored lines are moved down within the block the file was read
      // into: each must still be a run of the file's own bytes.
      if (!memmem(data, size, t, len)) __builtin_trap();
    }
    bible_lookup("Genesis 1:1");
    bible_lookup("Genesis 1");
    bible_search("th");
  } else if (ORVO_LOADED_COUNT != before) {
    __builtin_trap();
  }
  return 0;
}
