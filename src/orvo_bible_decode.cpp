// Container decoding (stub).
#include "orvo_bible_internal.h"
extern "C" int orvo_bible_decode_blob(const unsigned char *, size_t, LoadedVersion *) {
  orvo_bible_set_error("bible_load: blob too small");
  return -1;
}
