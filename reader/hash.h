// One hash of bytes for the reader's open-addressing tables (the fold memo,
// the word index's dictionary while it is built): 32-bit FNV-1a.
#ifndef ORVO_READER_HASH_H
#define ORVO_READER_HASH_H

#include <stddef.h>
#include <stdint.h>

inline uint32_t reader_hash(const void *data, size_t n) {
  const unsigned char *s = static_cast<const unsigned char *>(data);
  uint32_t h = 2166136261u;
  for (size_t i = 0; i < n; i++) h = (h ^ s[i]) * 16777619u;
  return h;
}

#endif
