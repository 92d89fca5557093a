// Loading built-in versions into the thread's table of 64 records, and the
// (book slot, chapter, verse) addressing that every reader of a record uses.
#include <string.h>

#include "orvo_bible_internal.h"

namespace {

inline unsigned char fold(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? (unsigned char)(c - 'A' + 'a') : c;
}

// Equality of two strings, ASCII letters compared without regard to case.
bool ascii_case_equal(const char *a, const char *b) {
  const unsigned char *x = reinterpret_cast<const unsigned char *>(a);
  const unsigned char *y = reinterpret_cast<const unsigned char *>(b);
  for (;; x++, y++) {
    if (fold(*x) != fold(*y)) return false;
    if (*x == '\0') return true;
  }
}

}  // namespace

extern "C" int bible_load(const char *id) {
  if (!id || id[0] == '\0') {
    orvo_bible_set_error("bible_load: NULL/empty version");
    return -1;
  }

  const VersionInfo *row = nullptr;
  for (int i = 0; i < ORVO_BIBLE_VERSION_COUNT; i++) {
    const VersionInfo *r = &ORVO_BIBLE_VERSIONS[i];
    if (r->id && ascii_case_equal(id, r->id)) {
      row = r;
      break;
    }
  }
  if (!row) {
    orvo_bible_set_error("bible_load: unknown version");
    return -1;
  }

  // Loaded before: make it current again, decode nothing. This comes before
  // the full-table test so a full table can still switch between versions.
  for (int i = 0; i < ORVO_LOADED_COUNT; i++) {
    if (ORVO_LOADED[i].info == row) {
      ORVO_LAST_VERSION = i;
      return 0;
    }
  }

  if (ORVO_LOADED_COUNT >= ORVO_MAX_LOADED) {
    orvo_bible_set_error("bible_load: max loaded versions reached");
    return -1;
  }

  LoadedVersion v;
  memset(&v, 0, sizeof v);
  if (orvo_bible_decode_blob(row->blob, (size_t)row->blob_size, &v) != 0) return -1;

  orvo_thread_hold();  // the thread now owns the record's arrays
  v.active = 1;
  v.info = row;
  ORVO_LAST_VERSION = ORVO_LOADED_COUNT;
  ORVO_LOADED[ORVO_LOADED_COUNT] = v;
  ORVO_LOADED_COUNT++;
  return 0;
}

extern "C" int orvo_verse_index(const LoadedVersion *version, int slot, int chapter, int verse) {
  if (slot < 0) return -1;  // -1: no such book in this version
  if (slot >= version->book_count) return -1;
  if (chapter <= 0) return -1;
  if (chapter > version->chapters_per_book[slot]) return -1;
  if (verse <= 0) return -1;
  long k = (long)chapter - 1;
  for (int s = 0; s < slot; s++) k += version->chapters_per_book[s];
  if (k >= version->chapter_count) return -1;
  if ((uint32_t)verse > version->chapter_verse_count[k]) return -1;
  return (int)(version->chapter_first_verse[k] + (uint32_t)(verse - 1));
}
