// Import files through bible_import_file, written to a temporary file, then
// read back through lookup and search.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "context.h"
#include "record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static char path[] = "/tmp/orvo_fuzz_import_XXXXXX";
  static int fd = mkstemp(path);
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
