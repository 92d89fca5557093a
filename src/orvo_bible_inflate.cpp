// Raw DEFLATE inflate (stub until the container decoder lands).
#include "orvo_bible_internal.h"
extern "C" void *orvo_inflate_to_heap(const void *, size_t, size_t *) { return nullptr; }
