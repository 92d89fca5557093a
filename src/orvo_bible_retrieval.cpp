// Verse and chapter retrieval (stub).
#include "orvo_bible_internal.h"
// No call here reads its arguments or writes the text or chapter buffer.
extern "C" int bible_lookup(const char *) {
  orvo_bible_set_error("bible_lookup: NULL");
  return -1;
}
extern "C" const char *bible_text(const char *, int, int) { return ORVO_EMPTY; }
extern "C" int bible_chapter(const char *, int) { return -1; }
// Points into the calling thread's own storage; invalid once that thread ends.
extern "C" const char *bible_chapter_text(void) { return ORVO_CHAPTER_BUF; }
