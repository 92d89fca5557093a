// Loading built-in versions into the thread's table (stub).
#include "orvo_bible_internal.h"
extern "C" int bible_load(const char *) {
  orvo_bible_set_error("bible_load: unknown version");
  return -1;
}
extern "C" int orvo_verse_index(const LoadedVersion *, int, int, int) { return -1; }
