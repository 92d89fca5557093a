// Cross-reference table and lookup (stub).
#include "orvo_bible_internal.h"
extern "C" const CrossRefEntry ORVO_BIBLE_XREFS[] = {{"", "[]"}};
extern "C" const int ORVO_BIBLE_XREF_COUNT = 0;
extern "C" int bible_crossrefs(const char *) { return -1; }
// The buffer belongs to the calling thread, so the pointer must not outlive that thread.
extern "C" const char *orvo_crossrefs_json(void) { return ORVO_JSON_BUF; }
