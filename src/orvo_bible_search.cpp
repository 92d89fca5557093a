// Full-text search (stub).
#include "orvo_bible_internal.h"
// Returns 1 without touching the calling thread's hit table or count.
extern "C" int bible_search(const char *) { return 1; }
// Per thread: hits held by another thread are not counted.
extern "C" int bible_search_count(void) { return ORVO_HIT_COUNT; }
extern "C" const char *bible_search_field(int, const char *) { return ORVO_EMPTY; }
